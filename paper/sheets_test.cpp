/*
 * Tests the layouts by their numbers, with a small tolerance for rounding: built-in sheets against
 * figures written out here and against rules that hold for each of them, custom layouts against a
 * built-in one and against worked margins. Refused layouts are matched by a part of the message.
 * The last test ties the table of sheets to the manual page.
 */
#include "paper/sheets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

#include "paper/paper_error.h"

namespace orvan::paper {
namespace {

constexpr double kInch = kPointsPerInch;
constexpr double kMm = kPointsPerMm;

TEST(Sheets, TheCommonSheetsHaveTheirMakersNumbers) {
  struct Case {
    const char* name;
    const char* paper;
    int columns, rows;
    double width, height;  // points
  };
  const Case cases[] = {
      {"avery5160", "letter", 3, 10, 2.625 * kInch, 1 * kInch},
      {"avery5163", "letter", 2, 5, 4 * kInch, 2 * kInch},
      {"l7160", "a4", 3, 7, 63.5 * kMm, 38.1 * kMm},
      {"l7163", "a4", 2, 7, 99.1 * kMm, 38.1 * kMm},
  };
  // Every case is looked up with A4 as the given paper, so the two Letter sheets show that a
  // built-in sheet keeps its own.
  const PaperSize a4 = *NamedPaper("a4");
  for (const Case& c : cases) {
    const Sheet s = SheetByName(c.name, a4);
    EXPECT_EQ(s.paper.name, c.paper) << c.name;
    EXPECT_EQ(s.columns, c.columns) << c.name;
    EXPECT_EQ(s.rows, c.rows) << c.name;
    EXPECT_NEAR(s.label_width, c.width, 0.01) << c.name;
    EXPECT_NEAR(s.label_height, c.height, 0.01) << c.name;
  }
  EXPECT_EQ(SheetByName("AVERY5160", a4).name, "avery5160");
}

TEST(Sheets, EveryBuiltInSheetLiesOnItsPaperWithoutOverlaps) {
  std::set<std::string> names;
  for (const Sheet& s : BuiltInSheets()) {
    // insert reports false for a name already there; SheetByName would never reach a second sheet
    // of the same name.
    EXPECT_TRUE(names.insert(s.name).second) << s.name << " twice";
    // The first and the last label mark the outer edges of the block, so together with the pitch
    // checks below they stand for the labels between them.
    const Rect first = LabelRect(s, 0), last = LabelRect(s, s.PerPage() - 1);
    EXPECT_GE(first.x, 0) << s.name;
    EXPECT_GE(first.y, 0) << s.name;
    // The makers' sheets are symmetric: the margins left and right (top and
    // bottom) agree within a fraction of a millimetre.
    EXPECT_NEAR(s.paper.width - (last.x + last.width), first.x, 0.5 * kMm) << s.name;
    EXPECT_NEAR(s.paper.height - (last.y + last.height), first.y, 0.5 * kMm) << s.name;
    EXPECT_GE(s.pitch_x, s.label_width) << s.name;
    EXPECT_GE(s.pitch_y, s.label_height) << s.name;
  }
}

TEST(Sheets, LabelsAreCountedRowByRow) {
  const Sheet s = SheetByName("avery5160", *NamedPaper("letter"));
  // With three columns, index 1 is still in the first row and index 3 starts the second, one pitch
  // of 1 in below the top margin of 0.5 in.
  const Rect second = LabelRect(s, 1), fourth = LabelRect(s, 3);
  EXPECT_NEAR(second.x, 0.1875 * kInch + 2.75 * kInch, 0.01);
  EXPECT_NEAR(second.y, 0.5 * kInch, 0.01);
  EXPECT_NEAR(fourth.x, 0.1875 * kInch, 0.01);
  EXPECT_NEAR(fourth.y, 1.5 * kInch, 0.01);
}

TEST(Sheets, TheDefaultFollowsThePaper) {
  EXPECT_EQ(DefaultSheet(*NamedPaper("letter")).name, "avery5160");
  EXPECT_EQ(DefaultSheet(*NamedPaper("a4")).name, "l7160");
  EXPECT_EQ(DefaultSheet(*NamedPaper("legal")).name, "l7160");
  // 216 x 279 mm is Letter (215.9 x 279.4 mm) rounded to whole millimetres, and still counts as
  // Letter.
  EXPECT_EQ(DefaultSheet(PaperOfMillimetres(216, 279)).name, "avery5160");
}

TEST(Sheets, CustomLayoutsByTheirNumbers) {
  const PaperSize letter = *NamedPaper("letter");
  // The numbers of avery5160, given by hand, make avery5160.
  const Sheet s = SheetByName(
      "custom:columns=3,rows=10,width=2.625in,height=1in,hpitch=2.75in,vpitch=1in,left=0.1875in,top=0.5in,paper=letter",
      *NamedPaper("a4"));
  const Sheet ref = SheetByName("avery5160", letter);
  // The first label, its neighbour, one that is a step both across and down, and the last of the
  // 30.
  for (int i : {0, 1, 4, 29}) {
    EXPECT_NEAR(LabelRect(s, i).x, LabelRect(ref, i).x, 1e-6) << i;
    EXPECT_NEAR(LabelRect(s, i).y, LabelRect(ref, i).y, 1e-6) << i;
  }
  EXPECT_EQ(s.paper.name, "letter");

  // Without pitch and margins: no gaps, centred on the given paper.
  const Sheet c = SheetByName("custom:columns=2,rows=4,width=90mm,height=60mm", *NamedPaper("a4"));
  EXPECT_NEAR(c.pitch_x, 90 * kMm, 1e-6);
  // Two labels of 90 mm take 180 of 210 mm, leaving 15 mm on each side; four of 60 mm take 240 of
  // 297 mm, leaving 28.5 mm.
  EXPECT_NEAR(c.left, (210 - 180) / 2.0 * kMm, 1e-6);
  EXPECT_NEAR(c.top, (297 - 240) / 2.0 * kMm, 1e-6);

  // A paper by its size, and the other units.
  const Sheet d = SheetByName("custom:paper=100x150mm,columns=1,rows=1,width=9cm,height=288pt", letter);
  EXPECT_NEAR(d.paper.width, 100 * kMm, 1e-6);
  EXPECT_NEAR(d.label_width, 90 * kMm, 1e-6);
  EXPECT_NEAR(d.label_height, 288, 1e-6);
}

TEST(Sheets, BadLayoutsAreRefusedWithTheReason) {
  struct Case {
    const char* name;
    const char* reason;  // a part of the message
  };
  // 1e3mm and nanmm are here because a general number parser would take them. Eight rows of 38.1
  // mm make 304.8 mm on paper of 297 mm, and a left margin of 30 mm puts the right edge at 220.5
  // mm of 210 mm.
  const Case cases[] = {
      {"avery9999", "unknown sheet"},
      {"custom:", "columns, rows, width and height are needed"},
      {"custom:columns=3,rows=7,width=63.5mm", "are needed"},
      {"custom:columns=3,rows=7,width=63.5,height=38.1mm", "not a length"},
      {"custom:columns=3,rows=7,width=63.5mm,height=1e3mm", "not a length"},
      {"custom:columns=3,rows=7,width=nanmm,height=38.1mm", "not a length"},
      {"custom:columns=0,rows=7,width=63.5mm,height=38.1mm", "1 to 50"},
      {"custom:columns=3.5,rows=7,width=63.5mm,height=38.1mm", "1 to 50"},
      {"custom:columns=99999999999,rows=7,width=63.5mm,height=38.1mm", "1 to 50"},
      {"custom:columns=3,rows=7,width=-63.5mm,height=38.1mm", "at least 15 mm"},
      {"custom:columns=3,rows=7,width=10mm,height=38.1mm", "at least 15 mm"},
      {"custom:columns=3,rows=7,width=63.5mm,height=38.1mm,hpitch=60mm", "overlap"},
      {"custom:columns=4,rows=7,width=63.5mm,height=38.1mm", "across"},
      {"custom:columns=3,rows=8,width=63.5mm,height=38.1mm", "down"},
      {"custom:columns=3,rows=7,width=63.5mm,height=38.1mm,left=30mm", "across"},
      {"custom:columns=3,rows=7,width=63.5mm,height=38.1mm,top=-1mm", "down"},
      {"custom:columns=3,rows=7,width=63.5mm,height=38.1mm,paper=b5", "not a paper size"},
      {"custom:columns=1,rows=1,width=20mm,height=10mm,paper=5000x5000mm", "at most 1000 mm"},
      {"custom:columns=3,rows=7,width=63.5mm,height=38.1mm,gap=2mm", "unknown key"},
      {"custom:columns=3,rows,width=63.5mm", "not KEY=VALUE"},
  };
  for (const Case& c : cases) {
    try {
      SheetByName(c.name, *NamedPaper("a4"));
      ADD_FAILURE() << c.name << " was taken";
    } catch (const PaperError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

TEST(Sheets, TheManualListsEveryBuiltInSheet) {
  std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/man/orvan-cards.1");
  std::string line, section;
  std::set<std::string> listed;
  while (std::getline(in, line)) {
    // A new heading ends the section before it, so only the table lines under SHEETS are taken,
    // each by its text up to the first tab.
    if (line.rfind(".SH", 0) == 0) section = line;
    if (section == ".SH SHEETS" && line.find('\t') != std::string::npos) listed.insert(line.substr(0, line.find('\t')));
  }
  for (const Sheet& s : BuiltInSheets())
    EXPECT_TRUE(listed.count(s.name)) << s.name << " is not under SHEETS in orvan-cards(1)";
  // The table's heading has a tab as well, hence one more. The count also catches a sheet the
  // manual still lists after it has left the code.
  EXPECT_EQ(listed.size(), BuiltInSheets().size() + 1) << "the table's heading and a line per sheet";
}

}  // namespace
}  // namespace orvan::paper
