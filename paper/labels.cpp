/*
 * Turns cards into label texts and sets them on sheets as a PDF. LabelTextOf prepares the three
 * lines of one card; LabelsPdf then goes through the sheets place by place, works out which label
 * belongs there and has DrawLabel fit it into its rectangle.
 */
#include "paper/labels.h"

#include <algorithm>

#include "cards/label_lines.h"
#include "text/cp437.h"
#include "text/text_format.h"

namespace orvan::paper {
namespace {

// The largest size labels are set in, in points.
constexpr double kLargest = 11;
constexpr double kLineSpacing = 1.2;

std::string TrimmedUtf8(std::string_view cp437) { return Cp437ToUtf8(TrimShownBlanks(cp437)); }

void DrawLabel(PdfDocument& pdf, const LabelText& text, const Rect& r) {
  // Inside the label: room at the sides and above and below, as the sheets'
  // makers advise for printers that place a page a little off.
  const double inset_x = std::clamp(r.width * 0.05, 3.0, 9.0);
  const double inset_y = std::clamp(r.height * 0.08, 2.0, 6.0);
  const double room = r.width - 2 * inset_x;
  // Three lines at 1.2 spacing take 3.6 times the size. A label 36 points high has insets of 2.88,
  // leaving 30.24 and a size of 8.4; one 72 points high would allow 16.8 and is held to 11.
  const double size = std::min(kLargest, (r.height - 2 * inset_y) / (static_cast<double>(text.size()) * kLineSpacing));
  const double line = size * kLineSpacing;
  // Empty lines count in the block's height and keep their place, so the other lines do not move
  // up.
  const double block_top = r.y + (r.height - line * static_cast<double>(text.size())) / 2;
  const double ascent = pdf.Ascent(Face::kRegular);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i].empty()) continue;
    const double fitted = pdf.SizeToFit(text[i], Face::kRegular, size, room);
    // The baseline uses the common size, not the fitted one, so a line fitted to the width does
    // not upset the spacing.
    pdf.Text(r.x + inset_x, block_top + static_cast<double>(i) * line + ascent * size, text[i], Face::kRegular, fitted);
  }
}

}  // namespace

LabelText LabelTextOf(const CardRecord& card, bool work) {
  const std::array<std::string, 3> lines = AddressLines(card, PrepareValues(card), work);
  return {TrimmedUtf8(lines[0]), TrimmedUtf8(lines[1]), TrimmedUtf8(lines[2])};
}

int SheetCount(const LabelLayout& layout, int count) {
  const int per = layout.sheet.PerPage();
  // Rounds up: 40 labels after 5 skipped, 30 to a sheet, give 74 / 30, which is 2 sheets.
  return (layout.skip + count + per - 1) / per;
}

std::string LabelsPdf(const std::vector<LabelText>& labels, const LabelLayout& layout, const CardFonts& fonts,
                      const PdfInfo& info) {
  const Sheet& sheet = layout.sheet;
  PdfDocument pdf(fonts, sheet.paper.width, sheet.paper.height, info);
  const int per = sheet.PerPage();
  const int pages = SheetCount(layout, static_cast<int>(labels.size()));
  for (int page = 0; page < pages; ++page) {
    if (page > 0) pdf.NextPage();
    // Frames go round every place on the sheet, skipped and unused ones included.
    if (layout.frames)
      for (int i = 0; i < per; ++i) pdf.Frame(LabelRect(sheet, i));
    for (int i = 0; i < per; ++i) {
      const size_t n = static_cast<size_t>(page * per + i - layout.skip);
      // The skip test comes first because n has wrapped to a huge value for a skipped place. With
      // 30 to a sheet and 5 skipped, the second sheet starts at labels[25].
      if (page * per + i < layout.skip || n >= labels.size()) continue;
      DrawLabel(pdf, labels[n], LabelRect(sheet, i));
    }
  }
  return pdf.Finish();
}

}  // namespace orvan::paper
