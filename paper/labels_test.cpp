#include "paper/labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "paper/paper_command.h"
#include "paper/testing/paper_cards.h"
#include "paper/testing/paper_options.h"
#include "paper/testing/paper_run.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/temp_dir.h"
#include "text/cp437.h"

namespace orvan::paper {
namespace {

using test::FullWidthCard;
using test::PaperCard;
using test::PdfPage;
using test::PdfWord;
using test::TempDir;

using test::PaperRun;

// orvan-cards labels with the options `o` on `cards`, the PDF read back.
PaperRun Labels(const std::vector<CardRecord>& cards, paper::PaperOptions o, const TempDir& dir) {
  return test::RunPaperVerb(std::move(o), "labels.pdf", cards, dir);
}

paper::PaperOptions Skipping(const char* sheet, int skip) {
  paper::PaperOptions o = test::LabelsOn(sheet);
  o.skip = skip;
  return o;
}

std::vector<std::string> Words(const LabelText& text) {
  std::vector<std::string> words;
  for (const std::string& line : text) {
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
  }
  std::sort(words.begin(), words.end());
  return words;
}

bool Inside(const PdfWord& w, const Rect& r) {
  constexpr double kSlack = 0.01;
  return w.x_min >= r.x - kSlack && w.x_max <= r.x + r.width + kSlack && w.y_min >= r.y - kSlack &&
         w.y_max <= r.y + r.height + kSlack;
}

// Every word on the pages lies inside one label's rectangle, and the words
// of label k (from the first sheet's first label, skipped ones included)
// are the words of card k - skip.
void ExpectLabelsInPlace(const PaperRun& r, const Sheet& sheet, int skip, const std::vector<CardRecord>& cards,
                         bool work) {
  const int per = sheet.PerPage();
  const int count = static_cast<int>(cards.size());
  ASSERT_EQ(static_cast<int>(r.pages.size()), (skip + count + per - 1) / per) << sheet.name;
  std::vector<std::vector<std::string>> found(static_cast<size_t>(per) * r.pages.size());
  for (size_t p = 0; p < r.pages.size(); ++p) {
    EXPECT_NEAR(r.pages[p].width, sheet.paper.width, 0.01);
    EXPECT_NEAR(r.pages[p].height, sheet.paper.height, 0.01);
    for (const PdfWord& w : r.pages[p].words) {
      int at = -1;
      for (int i = 0; i < per && at < 0; ++i)
        if (Inside(w, LabelRect(sheet, i))) at = i;
      if (at < 0) {
        ADD_FAILURE() << sheet.name << " page " << p + 1 << ": \"" << w.text << "\" at " << w.x_min << "," << w.y_min
                      << "-" << w.x_max << "," << w.y_max << " lies in no label";
        continue;
      }
      found[p * static_cast<size_t>(per) + static_cast<size_t>(at)].push_back(w.text);
    }
  }
  for (size_t k = 0; k < found.size(); ++k) {
    std::sort(found[k].begin(), found[k].end());
    const int card = static_cast<int>(k) - skip;
    const std::vector<std::string> expected = card >= 0 && card < count
                                                  ? Words(LabelTextOf(cards[static_cast<size_t>(card)], work))
                                                  : std::vector<std::string>{};
    EXPECT_EQ(found[k], expected) << sheet.name << ", label " << k + 1 << " (card " << card + 1 << ")";
  }
}

TEST(LabelSheets, EveryLabelInItsPlaceOnEverySheet) {
  struct Case {
    const char* sheet;
    int cards;
    int skip;
  };
  const Case cases[] = {
      {"avery5160", 40, 0},  // two pages
      {"avery5160", 40, 5},  // starts at label 6
      {"avery5163", 10, 0},  // one full page
      {"l7160", 42, 0},      // 21 to a page
      {"l7163", 15, 13},     // the last label of the first sheet, then a second
      {"custom:columns=3,rows=8,width=63.5mm,height=33.9mm,hpitch=66.04mm,left=7.21mm,top=12.9mm,paper=a4", 5, 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::vector<CardRecord> cards;
    for (int k = 0; k < c.cards; ++k)
      // Every seventh card full of the widest letter: its lines must shrink.
      cards.push_back(k % 7 == 3 ? FullWidthCard('W') : PaperCard(k + 1));
    const PaperRun r = Labels(cards, Skipping(c.sheet, c.skip), dir);
    ASSERT_EQ(r.status, 0) << c.sheet << ": " << r.err;
    ExpectLabelsInPlace(r, SheetByName(c.sheet, *NamedPaper("a4")), c.skip, cards, false);
  }
}

TEST(LabelSheets, FortyCardsOnAvery5160MakeTwoPagesAndSkipFiveStartsAtLabelSix) {
  TempDir dir;
  std::vector<CardRecord> cards;
  for (int k = 1; k <= 40; ++k) cards.push_back(PaperCard(k));
  const Sheet sheet = SheetByName("avery5160", *NamedPaper("letter"));
  const PaperRun plain = Labels(cards, test::LabelsOn("avery5160"), dir);
  ASSERT_EQ(plain.pages.size(), 2u);
  EXPECT_NE(plain.err.find("40 labels on 2 sheets of avery5160"), std::string::npos) << plain.err;
  const PaperRun skipped = Labels(cards, Skipping("avery5160", 5), dir);
  ASSERT_EQ(skipped.pages.size(), 2u);
  // The first word of the first page is card 1's first name, in label 6.
  ASSERT_FALSE(skipped.pages[0].words.empty());
  const PdfWord& first = skipped.pages[0].words.front();
  EXPECT_EQ(first.text, "Anna");
  EXPECT_TRUE(Inside(first, LabelRect(sheet, 5)));
  for (int i = 0; i < 5; ++i)
    for (const PdfWord& w : skipped.pages[0].words) EXPECT_FALSE(Inside(w, LabelRect(sheet, i))) << w.text;
  EXPECT_NE(skipped.err.find("from label 6"), std::string::npos) << skipped.err;
}

TEST(LabelSheets, AddressOnlyAndCardsWithoutTheAddress) {
  TempDir dir;
  std::vector<CardRecord> cards;
  for (int k = 1; k <= 6; ++k) cards.push_back(PaperCard(k));
  // No work address, only blanks and zero bytes in it.
  cards[1].SetText(kWorkAddress, "");
  cards[1].SetText(kWorkCity, std::string(24, '\0'));
  cards[1].SetText(kWorkState, "");
  cards[1].SetText(kWorkZip, "");
  paper::PaperOptions at_work = test::LabelsOn("l7160");
  at_work.address = paper::PaperOptions::Address::kWork;
  at_work.only.emplace("WORK");
  const PaperRun work = Labels(cards, at_work, dir);
  ASSERT_EQ(work.status, 0) << work.err;
  // Cards 2, 4 and 6 have the code WORK; card 2 has no work address.
  const std::vector<CardRecord> expected = {cards[3], cards[5]};
  ExpectLabelsInPlace(work, SheetByName("l7160", *NamedPaper("a4")), 0, expected, true);
  EXPECT_NE(work.err.find("card 2 (\xC3\x89"
                          "clair2, \xC3\x89mile): no work address; left out"),
            std::string::npos)
      << work.err;
  EXPECT_NE(work.err.find("2 labels on 1 sheet"), std::string::npos) << work.err;

  // No card with any of the codes writes nothing.
  TempDir empty;
  paper::PaperOptions other = test::LabelsOn();
  other.only.emplace("frnd,VIP");
  const PaperRun none = Labels(cards, other, empty);
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("no card has the look-up code \"frnd,VIP\"; nothing written"), std::string::npos) << none.err;
  EXPECT_FALSE(empty.Exists("labels.pdf"));
}

// --only with several codes in any case, and --address either: the home
// address, else the work one, else the card is named and left out.
TEST(LabelSheets, SeveralCodesAndEitherAddress) {
  TempDir dir;
  std::vector<CardRecord> cards;
  for (int k = 1; k <= 6; ++k) cards.push_back(PaperCard(k));
  cards[0].SetText(kCode, "Holid");
  cards[1].SetText(kCode, "FRND");
  for (int f : {kHomeAddress, kHomeCity, kHomeState, kHomeZip}) cards[2].SetText(f, "");  // work only
  for (int f : {kHomeAddress, kHomeCity, kHomeState, kHomeZip, kWorkAddress, kWorkCity, kWorkState, kWorkZip})
    cards[4].SetText(f, "");  // neither
  paper::PaperOptions either = test::LabelsOn("l7160");
  either.address = paper::PaperOptions::Address::kEither;
  either.only.emplace("xmas, HOLID");
  const PaperRun r = Labels(cards, either, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // Cards 1 (Holid), 3 and 5 (XMAS); card 5 has neither address. Card 3's
  // label is its work address, which its home address would print alike.
  CardRecord work_of_3 = cards[2];
  work_of_3.SetText(kHomeAddress, std::string(cards[2].Text(kWorkAddress)));
  work_of_3.SetText(kHomeCity, std::string(cards[2].Text(kWorkCity)));
  work_of_3.SetText(kHomeState, std::string(cards[2].Text(kWorkState)));
  work_of_3.SetText(kHomeZip, std::string(cards[2].Text(kWorkZip)));
  ExpectLabelsInPlace(r, SheetByName("l7160", *NamedPaper("a4")), 0, {cards[0], work_of_3}, false);
  EXPECT_NE(r.err.find("card 5 (Zorn5, Zo\xC3\xAB): no home or work address; left out"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("2 labels on 1 sheet"), std::string::npos) << r.err;
}

TEST(LabelSheets, EveryCharacterOfTheCodePageComesOutAsItself) {
  // Bytes 1 to 254 (0 and 255 show as blanks) in the streets of five cards,
  // each byte followed by a blank so that each is a word of its own.
  TempDir dir;
  std::vector<CardRecord> cards;
  std::vector<std::string> expected;
  for (int b = 1; b < 255;) {
    std::string street;
    for (; b < 255 && street.size() + 2 <= 53; ++b) {
      if (b == ' ') continue;
      street += static_cast<char>(b);
      street += ' ';
      expected.push_back(Cp437ToUtf8(std::string(1, static_cast<char>(b))));
    }
    cards.push_back(test::MakeCard({{kLastName, "Name"}, {kHomeAddress, street}, {kHomeCity, "City"}}));
  }
  const PaperRun r = Labels(cards, test::LabelsOn("l7163"), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> got;
  for (const PdfPage& p : r.pages)
    for (const PdfWord& w : p.words)
      if (w.text != "Name" && w.text != "City,") got.push_back(w.text);
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
  // The fonts are in the file, so it prints alike everywhere.
  const std::vector<std::string> fonts = test::EmbeddedFonts(dir.File("labels.pdf"));
  ASSERT_FALSE(fonts.empty());
  for (const std::string& f : fonts) EXPECT_NE(f.find("DejaVuSans"), std::string::npos) << f;
}

}  // namespace
}  // namespace orvan::paper
