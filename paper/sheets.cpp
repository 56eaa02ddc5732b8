/*
 * Builds label layouts in points, from a table of known sheets or from a text of KEY=VALUE items,
 * and turns a label's number into its place on the page. The table is converted once, on first
 * use, and shared by the lookups. SheetByName chooses between the two sources; a custom layout
 * must pass checks of size, pitch and fit, each ending in a PaperError when it fails.
 */
#include "paper/sheets.h"

#include <charconv>
#include <optional>

#include "paper/paper_error.h"
#include "text/text_format.h"

namespace orvan::paper {
namespace {

enum class Unit { kInch, kMm };

// The sheets as their makers give them: lengths in the unit of the row.
struct SheetRow {
  const char* name;
  const char* description;
  const char* paper;
  Unit unit;
  int columns, rows;
  double width, height, pitch_x, pitch_y, left, top;
};
// Names must be in lower case, as SheetByName lowers the name it is given before comparing. The
// order here is the order of BuiltInSheets.
constexpr SheetRow kSheets[] = {
    {"avery5160", "Avery 5160 and its equals: 30 address labels, 2.625 x 1 in", "letter", Unit::kInch, 3, 10, 2.625,
     1.0, 2.75, 1.0, 0.1875, 0.5},
    {"avery5161", "Avery 5161: 20 address labels, 4 x 1 in", "letter", Unit::kInch, 2, 10, 4.0, 1.0, 4.1875, 1.0,
     0.15625, 0.5},
    {"avery5162", "Avery 5162: 14 address labels, 4 x 1.33 in", "letter", Unit::kInch, 2, 7, 4.0, 4.0 / 3, 4.1875,
     4.0 / 3, 0.15625, 5.0 / 6},
    {"avery5163", "Avery 5163: 10 shipping labels, 4 x 2 in", "letter", Unit::kInch, 2, 5, 4.0, 2.0, 4.1875, 2.0,
     0.15625, 0.5},
    {"l7159", "Avery L7159: 24 labels, 63.5 x 33.9 mm", "a4", Unit::kMm, 3, 8, 63.5, 33.9, 66.04, 33.9, 7.21, 12.9},
    {"l7160", "Avery L7160 and its equals: 21 labels, 63.5 x 38.1 mm", "a4", Unit::kMm, 3, 7, 63.5, 38.1, 66.04, 38.1,
     7.21, 15.15},
    {"l7161", "Avery L7161: 18 labels, 63.5 x 46.6 mm", "a4", Unit::kMm, 3, 6, 63.5, 46.6, 66.04, 46.6, 7.21, 8.7},
    {"l7162", "Avery L7162: 16 labels, 99.1 x 33.9 mm", "a4", Unit::kMm, 2, 8, 99.1, 33.9, 101.6, 33.9, 4.65, 12.9},
    {"l7163", "Avery L7163: 14 labels, 99.1 x 38.1 mm", "a4", Unit::kMm, 2, 7, 99.1, 38.1, 101.6, 38.1, 4.65, 15.15},
};

std::vector<Sheet> MakeSheets() {
  std::vector<Sheet> out;
  for (const SheetRow& r : kSheets) {
    const double k = r.unit == Unit::kInch ? kPointsPerInch : kPointsPerMm;
    // The values go in by position, so they must follow the order of Sheet's fields. A row's paper
    // must be a name NamedPaper knows, since the result is dereferenced at once.
    out.push_back(Sheet{r.name, r.description, *NamedPaper(r.paper), r.columns, r.rows, r.width * k, r.height * k,
                        r.pitch_x * k, r.pitch_y * k, r.left * k, r.top * k});
  }
  return out;
}

// A length with its unit, in points.
double Length(std::string_view key, std::string_view text) {
  // The sign is not looked at here: -63.5mm comes through as a negative length, which the checks
  // in CustomSheet refuse.
  if (auto v = ParseLength(text)) return *v;
  throw PaperError(std::string(key) + "=" + std::string(text) +
                   ": not a length with mm, cm, in or pt (such as 63.5mm)");
}

int Count(std::string_view key, std::string_view text) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // The number must take up the whole text: 3.5 stops at the point and leaves p short of end, and
  // 99999999999 sets ec as out of range.
  if (ec != std::errc() || p != end || v < 1 || v > 50)
    throw PaperError(std::string(key) + "=" + std::string(text) + ": not a whole number from 1 to 50");
  return v;
}

PaperSize CustomPaper(std::string_view text) {
  if (auto p = ParsePaper(text)) return *p;
  throw PaperError("paper=" + std::string(text) +
                   ": not a paper size (letter, legal, a4, a5, or width x height with a unit, such as 210x297mm)");
}

// Half a millimetre of slack for pitch and fit, so that slightly rounded measurements still pass.
constexpr double kTolerance = 0.5 * kPointsPerMm;
constexpr double kMaxPage = 1000 * kPointsPerMm;
constexpr double kMinLabelWidth = 15 * kPointsPerMm;
constexpr double kMinLabelHeight = 8 * kPointsPerMm;

void Check(bool ok, const std::string& reason) {
  if (!ok) throw PaperError(reason);
}

Sheet CustomSheet(std::string_view numbers, const PaperSize& paper) {
  Sheet s;
  s.name = "custom";
  s.description = "a custom layout";
  s.paper = paper;
  std::optional<double> width, height, pitch_x, pitch_y, left, top;
  while (!numbers.empty()) {
    const size_t comma = numbers.find(',');
    // Without a comma this takes all that is left. A comma at the very end is accepted, but an
    // empty item before another comma fails as not KEY=VALUE. A repeated key keeps its last value.
    const std::string_view item = numbers.substr(0, comma);
    numbers = comma == std::string_view::npos ? std::string_view() : numbers.substr(comma + 1);
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos) throw PaperError("custom sheet: \"" + std::string(item) + "\" is not KEY=VALUE");
    const std::string key = LowerAZ(item.substr(0, eq));
    const std::string_view value = item.substr(eq + 1);
    if (key == "paper") {
      s.paper = CustomPaper(value);
    } else if (key == "columns") {
      s.columns = Count(key, value);
    } else if (key == "rows") {
      s.rows = Count(key, value);
    } else if (key == "width") {
      width = Length(key, value);
    } else if (key == "height") {
      height = Length(key, value);
    } else if (key == "hpitch") {
      pitch_x = Length(key, value);
    } else if (key == "vpitch") {
      pitch_y = Length(key, value);
    } else if (key == "left") {
      left = Length(key, value);
    } else if (key == "top") {
      top = Length(key, value);
    } else {
      throw PaperError("custom sheet: unknown key \"" + key +
                       "\" (paper, columns, rows, width, height, hpitch, vpitch, left, top)");
    }
  }
  // Sheet starts with 0 columns and rows and Count never returns 0, so 0 means not given. This
  // must come before width and height are dereferenced.
  Check(s.columns && s.rows && width && height, "custom sheet: columns, rows, width and height are needed");
  Check(s.paper.width > 0 && s.paper.height > 0 && s.paper.width <= kMaxPage && s.paper.height <= kMaxPage,
        "custom sheet: the paper must be larger than 0 and at most 1000 mm each way");
  s.label_width = *width;
  s.label_height = *height;
  Check(s.label_width >= kMinLabelWidth && s.label_height >= kMinLabelHeight,
        "custom sheet: a label must be at least 15 mm wide and 8 mm high");
  s.pitch_x = pitch_x.value_or(s.label_width);
  s.pitch_y = pitch_y.value_or(s.label_height);
  Check(s.pitch_x + kTolerance >= s.label_width && s.pitch_y + kTolerance >= s.label_height,
        "custom sheet: the pitch is smaller than the label, so labels would overlap");
  // One pitch fewer than there are labels, plus a whole label: three of 63.5 mm at a pitch of
  // 66.04 mm take 195.58 mm, and centring them on 210 mm leaves 7.21 mm at the left.
  const double across = (s.columns - 1) * s.pitch_x + s.label_width;
  const double down = (s.rows - 1) * s.pitch_y + s.label_height;
  s.left = left.value_or((s.paper.width - across) / 2);
  s.top = top.value_or((s.paper.height - down) / 2);
  // Labels too wide for the paper get a negative margin from the centring and fail here; the
  // tolerance applies to the far edge alone.
  Check(s.left >= 0 && s.left + across <= s.paper.width + kTolerance,
        "custom sheet: the labels do not fit across the paper");
  Check(s.top >= 0 && s.top + down <= s.paper.height + kTolerance,
        "custom sheet: the labels do not fit down the paper");
  return s;
}

}  // namespace

Rect LabelRect(const Sheet& sheet, int index) {
  // On avery5160 index 4 is row 1, column 1: 0.1875 + 2.75 = 2.9375 in from the left and 0.5 + 1 =
  // 1.5 in from the top.
  const int row = index / sheet.columns;
  const int column = index % sheet.columns;
  return {sheet.left + column * sheet.pitch_x, sheet.top + row * sheet.pitch_y, sheet.label_width, sheet.label_height};
}

const std::vector<Sheet>& BuiltInSheets() {
  // Made on the first call and kept to the end of the program, so DefaultSheet can return a
  // reference into it.
  static const std::vector<Sheet> kBuiltIn = MakeSheets();
  return kBuiltIn;
}

const Sheet& DefaultSheet(const PaperSize& paper) {
  const std::string name = IsLetter(paper) ? "avery5160" : "l7160";
  for (const Sheet& s : BuiltInSheets())
    if (s.name == name) return s;
  return BuiltInSheets().front();
}

Sheet SheetByName(std::string_view name, const PaperSize& paper) {
  const std::string lower = LowerAZ(name);
  // The prefix is matched in any case, but the text after its seven characters goes on as typed.
  // paper serves only this branch: a built-in sheet brings its own.
  if (lower.rfind("custom:", 0) == 0) return CustomSheet(name.substr(7), paper);
  for (const Sheet& s : BuiltInSheets())
    if (s.name == lower) return s;
  std::string known;
  for (const Sheet& s : BuiltInSheets()) known += (known.empty() ? "" : ", ") + s.name;
  throw PaperError("unknown sheet " + std::string(name) + " (" + known + ", or custom:...)");
}

}  // namespace orvan::paper
