#include "paper/phone_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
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

using test::MakeCard;
using test::PdfPage;
using test::PdfWord;
using test::TempDir;

using test::PaperRun;

PaperRun Book(const std::vector<CardRecord>& cards, const char* paper, const TempDir& dir) {
  return test::RunPaperVerb(test::BookOn(paper), "book.pdf", cards, dir);
}

// A line of words read back: its column, its top and its text.
struct Line {
  int column;
  double top, left;
  std::string text;
};

// The lines of the body of a page (below the heading, above the page
// number), column by column, top to bottom.
std::vector<Line> BodyLines(const PdfPage& page) {
  std::map<std::tuple<int, long>, Line> lines;
  for (const PdfWord& w : page.words) {
    if (w.y_min < 60 || w.y_max > page.height - 50) continue;
    const int column = w.x_min < page.width / 2 ? 0 : 1;
    Line& l = lines[{column, std::lround(w.y_min * 10)}];
    if (l.text.empty())
      l = {column, w.y_min, w.x_min, w.text};
    else
      l.text += " " + w.text;
  }
  std::vector<Line> out;
  for (auto& [key, line] : lines) out.push_back(line);
  return out;
}

// The names of the list in reading order: a name starts at the column's left
// edge (the numbers are indented); a name on two lines has its second line
// directly below the first.
std::vector<std::string> ListedNames(const std::vector<PdfPage>& pages) {
  std::vector<std::string> names;
  for (const PdfPage& page : pages) {
    const std::vector<Line> lines = BodyLines(page);
    double column_left[2] = {1e9, 1e9};
    for (const Line& l : lines) column_left[l.column] = std::min(column_left[l.column], l.left);
    const Line* previous = nullptr;
    for (const Line& l : lines) {
      const bool name = l.left < column_left[l.column] + 1;
      if (name) {
        const bool continues = previous && previous->column == l.column && previous->left < column_left[l.column] + 1 &&
                               l.top - previous->top < 15;
        if (continues)
          names.back() += " " + l.text;
        else
          names.push_back(l.text);
      }
      previous = &l;
    }
  }
  return names;
}

TEST(PhoneList, SortedByLastAndFirstNameWithAccentsAmongPlainLetters) {
  struct Person {
    const char* last;
    const char* first;
  };
  // In the order of the list; the cards go in shuffled.
  const Person sorted[] = {
      {"Adams", "Ann"},  {"Ångström", "Åsa"}, {"Carter", "Kim"},   {"", "Cher"},       {"Clark", "Lee"},
      {"Eaton", "Bob"},  {"Éclair", "Émile"}, {"Edwards", "Carl"}, {"Mueller", "Max"}, {"Müller", "Anna"},
      {"Muller", "Zoe"}, {"Nuñez", "José"},   {"Nunn", "Ned"},     {"Zorn", "Anna"},
  };
  const size_t shuffle[] = {13, 6, 10, 0, 9, 3, 12, 1, 7, 4, 11, 2, 8, 5};
  std::vector<CardRecord> cards;
  for (size_t i : shuffle)
    cards.push_back(MakeCard({{kLastName, Cp437FromUtf8(sorted[i].last)},
                              {kFirstName, Cp437FromUtf8(sorted[i].first)},
                              {kHomePhone, "555-010" + std::to_string(i % 10)}}));
  cards.insert(cards.begin() + 3, MakeCard({{kWorkPhone, "555-0199"}}));  // no name: last
  cards.push_back(CardRecord::Blank());                                   // nothing to list

  TempDir dir;
  const PaperRun r = Book(cards, "a4", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> expected;
  for (const Person& p : sorted) expected.push_back(*p.last ? std::string(p.last) + ", " + p.first : p.first);
  expected.emplace_back("(NO NAME)");
  EXPECT_EQ(ListedNames(r.pages), expected);
  EXPECT_NE(r.err.find("card 16 (no name): no name and no number; left out"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("15 cards on 1 page"), std::string::npos) << r.err;
}

TEST(PhoneList, HeadingWithTheDateAndPageNumbers) {
  std::vector<CardRecord> cards;
  for (int k = 1; k <= 126; ++k) cards.push_back(test::PaperCard(k));
  TempDir dir;
  ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);  // 2023-11-14
  const PaperRun r = Book(cards, "letter", dir);
  ::unsetenv("SOURCE_DATE_EPOCH");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_GE(r.pages.size(), 2u);
  for (size_t p = 0; p < r.pages.size(); ++p) {
    std::string top, bottom;
    for (const PdfWord& w : r.pages[p].words) {
      if (w.y_max < 60) top += w.text + " ";
      if (w.y_min > r.pages[p].height - 50) bottom += w.text + " ";
    }
    EXPECT_EQ(top.substr(0, 11), "PHONE LIST ") << p;
    EXPECT_TRUE(top.find("2023-11-14") != std::string::npos || top.find("2023-11-15") != std::string::npos) << top;
    EXPECT_EQ(bottom, "PAGE " + std::to_string(p + 1) + " OF " + std::to_string(r.pages.size()) + " ");
  }
  EXPECT_EQ(ListedNames(r.pages).size(), 126u);
}

// Full-width fields of the widest letters, names of blanks and of zero
// bytes, every byte of the code page: every card with a name or a number
// is listed, nothing leaves its column or the page, nothing overlaps, and
// nothing is set too small to read at 100 %.
TEST(PhoneList, HostileCardsStayReadable) {
  std::vector<CardRecord> cards;
  size_t listed = 0;
  for (int k = 0; k < 126; ++k) {
    CardRecord c;
    switch (k % 6) {
      case 0:
        c = test::FullWidthCard('W');
        break;
      case 1:
        c = test::FullWidthCard('\xDB');  // full blocks
        break;
      case 2:
        c = MakeCard({{kLastName, "                "}, {kFirstName, "   "}, {kHomePhone, "WWWWWWWWWWWW"}});
        break;
      case 3:
        c = test::FullWidthCard('\0');
        c.SetText(kWorkPhone, "555-0100");
        break;
      case 4:
        for (size_t i = 2; i < kRecordSize; ++i) c.bytes[i] = static_cast<uint8_t>(k * 7 + static_cast<int>(i));
        break;
      default:
        c = test::FullWidthCard('\0');  // nothing at all: left out
        break;
    }
    if (HasListing(c)) ++listed;
    cards.push_back(c);
  }
  TempDir dir;
  const PaperRun r = Book(cards, "a4", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ListedNames(r.pages).size(), listed);
  for (size_t p = 0; p < r.pages.size(); ++p) {
    const PdfPage& page = r.pages[p];
    const double middle = page.width / 2;
    for (size_t i = 0; i < page.words.size(); ++i) {
      const PdfWord& w = page.words[i];
      EXPECT_GE(w.x_min, 36 - 0.5) << w.text;
      EXPECT_LE(w.x_max, page.width - 36 + 0.5) << w.text;
      EXPECT_GE(w.y_min, 36 - 1) << w.text;
      EXPECT_LE(w.y_max, page.height - 36 + 4) << w.text;
      // A word of the left column ends before the gutter; one of the right
      // column starts after it.
      if (w.y_min > 60 && w.y_max < page.height - 50 && w.x_min < middle) {
        EXPECT_LT(w.x_max, middle - 6) << w.text;
      }
      // The box of a word is about 1.16 times its size: 8.1 points or more
      // is text of 7 points or more.
      EXPECT_GE(w.y_max - w.y_min, 8.1) << w.text;
      for (size_t j = i + 1; j < page.words.size(); ++j) {
        const PdfWord& v = page.words[j];
        const bool apart = w.x_max <= v.x_min + 0.2 || v.x_max <= w.x_min + 0.2 || w.y_max <= v.y_min + 0.2 ||
                           v.y_max <= w.y_min + 0.2;
        EXPECT_TRUE(apart) << "page " << p + 1 << ": \"" << w.text << "\" and \"" << v.text << "\" overlap";
      }
    }
  }
}

}  // namespace
}  // namespace orvan::paper
