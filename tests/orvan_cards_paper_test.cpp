// orvan-cards' labels and phone book, run as the program: from a card file
// in a folder of its own, and with the paper of a real locale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paper/testing/paper_cards.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/temp_dir.h"

namespace orvan::paper {
namespace {

using test::ShellQuote;
using test::TempDir;

// The program itself, on a card file in a folder of its own.
class OrvanCards : public ::testing::Test {
 protected:
  OrvanCards() {
    std::vector<CardRecord> cards;
    for (int k = 1; k <= 40; ++k) cards.push_back(test::PaperCard(k));
    dir_.Write("DBASE-01.REC", test::CardFileBytes(cards));
  }
  std::string Cards(const std::string& args, int* status) {
    return test::RunShell(std::string(ORVAN_CARDS_BINARY) + " --dir " + ShellQuote(dir_.path()) + " " + args + " 2>" +
                              ShellQuote(dir_.File("err")),
                          status);
  }
  std::string Err() const { return dir_.Read("err"); }
  TempDir dir_;
};

TEST_F(OrvanCards, LabelsAndBookFromTheCardFile) {
  int status = -1;
  Cards("labels --sheet avery5160 -o " + ShellQuote(dir_.File("labels.pdf")), &status);
  EXPECT_EQ(status, 0) << Err();
  EXPECT_EQ(test::ReadPdfWords(dir_.File("labels.pdf")).size(), 2u);
  Cards("labels --sheet l7160 -o " + ShellQuote(dir_.File("a4.pdf")), &status);
  EXPECT_EQ(status, 0) << Err();
  EXPECT_EQ(test::ReadPdfWords(dir_.File("a4.pdf")).size(), 2u);  // 21 a sheet
  // To standard output, for a pipe.
  const std::string pdf = Cards("book --paper letter -o -", &status);
  EXPECT_EQ(status, 0) << Err();
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(Err().find("standard output: 40 cards on 1 page"), std::string::npos) << Err();
}

TEST_F(OrvanCards, RefusalsLeaveTheCardFileAlone) {
  const std::string before = dir_.Read("DBASE-01.REC");
  int status = -1;
  Cards("labels -o " + ShellQuote(dir_.File("DBASE-01.REC")), &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(Err().find("is the card file itself"), std::string::npos) << Err();
  Cards("labels --sheet avery5160 --skip 30 -o x.pdf", &status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(Err().find("a sheet of avery5160 has only 30 labels (see orvan-cards --help)"), std::string::npos) << Err();
  Cards("labels -o " + ShellQuote(dir_.File("no-folder/x.pdf")), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(dir_.Read("DBASE-01.REC"), before);
  // The help lists the sheets.
  const std::string help = Cards("labels --help", &status);
  EXPECT_EQ(status, 0);
  for (const char* sheet : {"avery5160", "avery5163", "l7160", "l7163", "custom:"})
    EXPECT_NE(help.find(sheet), std::string::npos) << sheet;
}

// A real Letter locale, made with localedef into a folder of the test, for
// orvan-cards to find through LOCPATH. (The program runs in a process of
// its own without the leak check: glibc's newlocale keeps a copy of LOCPATH
// it never frees.)
TEST(PaperSize, TheLocalesPaperPicksTheSheet) {
  test::TempDir dir;
  int status = -1;
  const std::string made =
      test::RunShell("localedef -i en_US -f UTF-8 " + test::ShellQuote(dir.File("en_US.UTF-8")) + " 2>&1", &status);
  ASSERT_LE(status, 1) << "localedef (Debian: locales): " << made;
  dir.Write("DBASE-01.REC", test::CardFileBytes({test::MakeCard({{kLastName, "Smith"}, {kHomeCity, "Springfield"}})}));
  struct Case {
    const char* environment;
    const char* sheet;
    double page_width;
  };
  const Case cases[] = {
      {"LC_PAPER=en_US.UTF-8", "avery5160", 612},
      {"LANG=en_US.UTF-8", "avery5160", 612},
      {"LANG=en_US.UTF-8 LC_PAPER=C PAPERCONF=/nonexistent", "l7160", 595.28},
      {"LANG=en_US.UTF-8 PAPERSIZE=a4", "l7160", 595.28},
  };
  for (const Case& c : cases) {
    const std::string err = test::RunShell(
        "cd " + test::ShellQuote(dir.path()) +
            " && env -u LC_ALL -u LANG -u LC_PAPER -u PAPERSIZE LOCPATH=" + test::ShellQuote(dir.path()) +
            " ASAN_OPTIONS=detect_leaks=0 " + c.environment + " " + ORVAN_CARDS_BINARY + " labels -o labels.pdf 2>&1",
        &status);
    EXPECT_EQ(status, 0) << c.environment << ": " << err;
    EXPECT_NE(err.find("1 label on 1 sheet of " + std::string(c.sheet)), std::string::npos)
        << c.environment << ": " << err;
    const std::vector<test::PdfPage> pages = test::ReadPdfWords(dir.File("labels.pdf"));
    ASSERT_EQ(pages.size(), 1u) << c.environment;
    EXPECT_NEAR(pages[0].width, c.page_width, 0.01) << c.environment;
  }
}

// PAPERSIZE that the program cannot take is named, with the paper used
// instead, and the PDF is on that paper; --paper of the same is refused with
// the names known.
TEST_F(OrvanCards, AnUnknownPaperSizeIsNamedNotTakenForA4Silently) {
  const std::string env = "env -u LC_ALL -u LANG -u LC_PAPER PAPERCONF=/nonexistent ";
  struct Case {
    const char* papersize;
    const char* warning;  // "" for none
    double width;
  };
  const Case cases[] = {
      {"b5", "orvan-cards: PAPERSIZE=b5: not a paper size known here (letter, legal, a4, a5 or WxH with a unit); a4 used",
       595.28},
      {"tabloid", "orvan-cards: PAPERSIZE=tabloid: not a paper size known here", 595.28},
      {"10x10mm", "orvan-cards: PAPERSIZE=10x10mm: the phone list needs paper of 100 to 1000 mm each way; a4 used",
       595.28},
      {"150x200mm", "", 150 * 72 / 25.4},
      {"letter", "", 612},
  };
  for (const Case& c : cases) {
    int status = -1;
    test::RunShell(env + "PAPERSIZE=" + c.papersize + " " + ORVAN_CARDS_BINARY + " --dir " + ShellQuote(dir_.path()) +
                       " book -o " + ShellQuote(dir_.File("book.pdf")) + " 2>" + ShellQuote(dir_.File("err")),
                   &status);
    EXPECT_EQ(status, 0) << c.papersize << ": " << Err();
    if (*c.warning) {
      EXPECT_EQ(Err().rfind(c.warning, 0), 0u) << c.papersize << ": " << Err();
    } else {
      EXPECT_EQ(Err().find("PAPERSIZE"), std::string::npos) << Err();
    }
    const std::vector<test::PdfPage> pages = test::ReadPdfWords(dir_.File("book.pdf"));
    ASSERT_FALSE(pages.empty()) << c.papersize;
    EXPECT_NEAR(pages[0].width, c.width, 0.01) << c.papersize;
  }
  int status = -1;
  Cards("book --paper b5 -o " + ShellQuote(dir_.File("b5.pdf")), &status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(Err().find("--paper b5: not a paper size (letter, legal, a4, a5 or WxH with a unit)"), std::string::npos)
      << Err();
  EXPECT_FALSE(dir_.Exists("b5.pdf"));
}

}  // namespace
}  // namespace orvan::paper
