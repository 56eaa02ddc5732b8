/*
 * Ties the art of the card form to the positions of its fields, so that printing and editing share
 * one set of coordinates. FieldTable holds screen positions, and FieldPicture turns them into
 * offsets in the lines that CardTemplate also hands out for printing. A field can therefore only
 * be moved by changing its table entry and the art together. Phone fields accept more characters
 * than they store, and KeptPhone settles what remains of them.
 */
#include "form/card_form.h"

#include "text/cp437.h"
#include "text/phone_number.h"

namespace orvan {

const std::array<FieldPlace, kFieldCount + 1> FieldTable = {{
    {7, 11, 12},  {7, 59, 12},                             // home and work phone
    {10, 13, 18}, {10, 39, 16}, {10, 60, 1},               // last, first, initial
    {10, 67, 2},  {10, 70, 2},  {10, 73, 2},               // birth month, day, year
    {12, 21, 53}, {14, 21, 24}, {14, 54, 2}, {14, 69, 5},  // home address
    {16, 21, 53}, {18, 21, 24}, {18, 54, 2}, {18, 69, 5},  // work address
    {20, 13, 5},  {21, 21, 53},                            // code, information
    {0, 0, 0},                                             // end marker
}};

namespace {
// A frame character takes three bytes in UTF-8 but one in code page 437, so after the conversion a
// column offset is also a byte index, as FieldPicture needs.
std::array<std::string, 18> MakeTemplate() {
  static constexpr std::string_view kLines[18] = {
      " ┌───────────────────────┬──────────────────────┬───────────────────────┐",
      " │   HOME PHONE NUMBER   │   PHONE BOOK ORVAN   │   WORK PHONE NUMBER   │",
      " │     ___-___-____      └──────────────────────┘      ___-___-____     │",
      " ╞══════════════════════════════════════════════════════════════════════╡",
      " │                                                                      │",
      " │ LAST: __________________ FIRST: ________________ MI: _ DOB: __-__-__ │",
      " ╞══════════════════════════════════════════════════════════════════════╡",
      " │ HOME ADDRESS: _____________________________________________________  │",
      " │                                                                      │",
      " │         CITY: ________________________  STATE: __   ZIP CODE: _____  │",
      " ╞══════════════════════════════════════════════════════════════════════╡",
      " │ WORK ADDRESS: _____________________________________________________  │",
      " │                                                                      │",
      " │         CITY: ________________________  STATE: __   ZIP CODE: _____  │",
      " ╞══════════════════════════════════════════════════════════════════════╡",
      " │ CODE: _____                                                          │",
      " │ INFORMATION:  _____________________________________________________  │",
      " └──────────────────────────────────────────────────────────────────────┘",
  };
  std::array<std::string, 18> out;
  for (size_t i = 0; i < 18; ++i) out[i] = Cp437FromUtf8(kLines[i]);
  return out;
}
}  // namespace

// The static lines live until the program ends, which keeps the views returned by FieldPicture
// valid.
const std::array<std::string, 18>& CardTemplate() {
  static const std::array<std::string, 18> lines = MakeTemplate();
  return lines;
}

namespace {
// The cells between a phone field and the frame: six behind the home phone
// (up to the corner at column 29), five behind the work phone (up to the
// frame at column 76); both fields take the five.
constexpr int kPhoneTypingLength = 17;
}  // namespace

int TypingLength(int field) {
  if (field == kHomePhone || field == kWorkPhone) return kPhoneTypingLength;
  return FieldTable[static_cast<size_t>(field)].length;
}

std::optional<std::string> KeptPhone(std::string_view typed) {
  // The number form is tried before the length, or a short number would be kept without its
  // hyphens. "+1 (508) 555-0191" has 17 characters and becomes "508-555-0191"; "999" is kept as
  // typed.
  if (std::optional<std::string> kept = NorthAmericanNumberCp437(typed)) return kept;
  if (typed.size() <= static_cast<size_t>(LayoutOf(kHomePhone).width)) return std::string(typed);
  return std::nullopt;
}

LeaveRule FieldLeaveRule(int field) { return field == kHomePhone || field == kWorkPhone ? KeptPhone : nullptr; }

std::string_view FieldPicture(int field) {
  const FieldPlace& place = FieldTable[static_cast<size_t>(field)];
  const std::string& line = CardTemplate()[static_cast<size_t>(place.row - kTemplateRow)];
  return std::string_view(line).substr(static_cast<size_t>(place.col - kTemplateCol),
                                       static_cast<size_t>(place.length));
}

}  // namespace orvan
