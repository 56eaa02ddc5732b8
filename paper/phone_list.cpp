/*
 * Turns cards into list entries, sorts them and sets them in two columns. PhoneListPdf works in
 * two passes: the first gives each entry a page, a column and a height on the page, the second
 * draws. The split is needed because the footer of page 1 already states the total number of
 * pages. Entries are drawn in the order given, so the caller applies ListOrder first.
 */
#include "paper/phone_list.h"

#include <algorithm>
#include <numeric>

#include "cards/shown_value.h"
#include "cards/list_name.h"
#include "text/collation.h"
#include "text/cp437.h"

namespace orvan::paper {
namespace {

std::string_view Trimmed(const CardRecord& card, int field) { return ShownValue(card, field); }

// The page, in points.
constexpr double kMargin = 36;
constexpr double kGutter = 24;
constexpr double kTitleSize = 12;
constexpr double kFooterSize = 8;
constexpr double kNameSize = 10;
constexpr double kPhoneSize = 9.5;
// A name set smaller than this goes on two lines instead.
constexpr double kSmallestName = 8;
// A name line and a phone line take 25 points, 30 with the gap. The body of a letter page runs
// from 66 to 736 points, so 22 such entries fit in a column.
constexpr double kLine = 12.5;
constexpr double kEntryGap = 5;
constexpr double kPhoneIndent = 12;

// Where one entry goes, and its lines.
struct Placed {
  // Counted from 0; column 0 is the left one.
  int page = 0, column = 0;
  double y = 0;  // the top of the entry's first line
  std::vector<std::string> name_lines;
  bool phones = false;
};

// On letter a column is 258 points wide. A name 310 wide at size 10 shrinks to 8.28 and stays on
// one line; one 330 wide would need 7.78, so "LAST, FIRST I" becomes "LAST," and "FIRST I". A name
// without a comma stays whole and shrinks below the limit when drawn.
std::vector<std::string> NameLines(PdfDocument& pdf, const std::string& name, double width) {
  if (pdf.SizeToFit(name, Face::kBold, kNameSize, width) >= kSmallestName) return {name};
  const size_t comma = name.find(", ");
  if (comma == std::string::npos) return {name};
  return {name.substr(0, comma + 1), name.substr(comma + 2)};
}

}  // namespace

ListEntry EntryOf(const CardRecord& card) {
  return {ListName(card), Cp437ToUtf8(Trimmed(card, kHomePhone)), Cp437ToUtf8(Trimmed(card, kWorkPhone))};
}

// Other fields do not count: a card with none of these five filled has nothing to list.
bool HasListing(const CardRecord& card) {
  for (int f : {kLastName, kFirstName, kMiddleInitial, kHomePhone, kWorkPhone})
    if (!Trimmed(card, f).empty()) return true;
  return false;
}

// Gives a position for each card, also for those HasListing refuses. Keys are made once per card,
// not at each comparison, and the stable sort leaves cards with equal keys in card order.
std::vector<size_t> ListOrder(const std::vector<CardRecord>& cards) {
  std::vector<std::string> keys;
  for (const CardRecord& c : cards) {
    const std::string_view last = Trimmed(c, kLastName), first = Trimmed(c, kFirstName);
    const bool named = !last.empty() || !first.empty();
    // The unnamed after all others; a lone first name stands as the surname.
    std::string key(1, named ? '\0' : '\1');
    key.append(last.empty() ? CollationKey({first, ""}) : CollationKey({last, first}));
    keys.push_back(std::move(key));
  }
  std::vector<size_t> order(cards.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  return order;
}

std::string PhoneListPdf(const std::vector<ListEntry>& entries, const PaperSize& paper, const std::string& date,
                         const CardFonts& fonts, const PdfInfo& info, int* page_count) {
  PdfDocument pdf(fonts, paper.width, paper.height, info);
  const double column_width = (paper.width - 2 * kMargin - kGutter) / 2;
  const double body_top = kMargin + 30;
  const double body_bottom = paper.height - kMargin - 20;
  const double ascent = pdf.Ascent(Face::kRegular);

  // The flow: down the left column, down the right one, then the next page.
  std::vector<Placed> placed;
  // The place where the next entry would go; it moves down after each one.
  Placed at;
  at.y = body_top;
  for (const ListEntry& e : entries) {
    Placed p = at;
    p.name_lines = NameLines(pdf, e.name.empty() ? "(NO NAME)" : e.name, column_width);
    p.phones = !e.home.empty() || !e.work.empty();
    // Both numbers share one line, so a name on two lines with phones takes 37.5 points.
    const double height = static_cast<double>(p.name_lines.size() + (p.phones ? 1 : 0)) * kLine;
    // An entry is moved whole, not split. One already at the top of a column stays even if it is
    // too tall, as moving it would only leave an empty column.
    if (p.y + height > body_bottom && p.y > body_top) {
      p.column = at.column == 0 ? 1 : 0;
      p.page = at.column == 0 ? at.page : at.page + 1;
      p.y = body_top;
    }
    placed.push_back(p);
    at = p;
    at.y = p.y + height + kEntryGap;
  }
  // An empty list still gives one page, with its heading and footer.
  const int pages = placed.empty() ? 1 : placed.back().page + 1;
  if (page_count) *page_count = pages;

  // Runs on across the pages. This works because placed is parallel to entries and its page
  // numbers do not go down.
  size_t next = 0;
  for (int page = 0; page < pages; ++page) {
    if (page > 0) pdf.NextPage();
    // Text is placed by its baseline, so the ascent is added to the top. The regular face's ascent
    // serves the bold text too, which puts title and date on one line.
    const double head = kMargin + ascent * kTitleSize;
    pdf.Text(kMargin, head, "PHONE LIST", Face::kBold, kTitleSize);
    pdf.Text(paper.width - kMargin - pdf.Width(date, Face::kRegular, 10), head, date, Face::kRegular, 10);
    pdf.Rule(kMargin, paper.width - kMargin, kMargin + 18);
    const std::string number = "PAGE " + std::to_string(page + 1) + " OF " + std::to_string(pages);
    pdf.Text((paper.width - pdf.Width(number, Face::kRegular, kFooterSize)) / 2, paper.height - kMargin, number,
             Face::kRegular, kFooterSize);
    for (; next < placed.size() && placed[next].page == page; ++next) {
      const Placed& p = placed[next];
      const ListEntry& e = entries[next];
      const double x = kMargin + p.column * (column_width + kGutter);
      double y = p.y;
      for (const std::string& line : p.name_lines) {
        // Each line is fitted on its own, so the two lines of a split name can differ in size.
        pdf.Text(x, y + ascent * kNameSize, line, Face::kBold,
                 pdf.SizeToFit(line, Face::kBold, kNameSize, column_width));
        y += kLine;
      }
      if (!p.phones) continue;
      // On letter each half is (258 - 12) / 2 = 123 points, and a number gets at most 117, which
      // keeps the two apart.
      const double half = (column_width - kPhoneIndent) / 2;
      const std::pair<const char*, const std::string*> numbers[] = {{"H ", &e.home}, {"W ", &e.work}};
      double nx = x + kPhoneIndent;
      for (const auto& [mark, value] : numbers) {
        if (!value->empty()) {
          const std::string text = mark + *value;
          pdf.Text(nx, y + ascent * kPhoneSize, text, Face::kRegular,
                   pdf.SizeToFit(text, Face::kRegular, kPhoneSize, half - 6));
        }
        // Advances even when a number is empty, so a work number keeps to the right half.
        nx += half;
      }
    }
  }
  return pdf.Finish();
}

}  // namespace orvan::paper
