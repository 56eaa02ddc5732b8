#pragma once
// The card form: where each field sits on it, in form order, and its art.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "cards/card_record.h"
#include "ui/field_editor.h"

namespace orvan {

struct FieldPlace {
  int row;
  int col;
  int length;  // screen length; the name fields are two longer than stored
};

// The 18 fields in FieldIndex order followed by the end marker (0, 0, 0).
extern const std::array<FieldPlace, kFieldCount + 1> FieldTable;

// The 18 lines of the card form, code page 437, printed at rows 5 to 22 from
// column 4; each is 73 characters. Made at the first call, after start-up's
// first frame.
const std::array<std::string, 18>& CardTemplate();
constexpr int kTemplateRow = 5;
constexpr int kTemplateCol = 4;

// How many characters a field may be typed with: its screen length, and for
// a phone number also the blank cells behind it, room for one written with
// its country code and brackets ("+1 (508) 555-0191"). What a phone field
// keeps when it is left fits its 12 cells (KeptPhone).
int TypingLength(int field);

// The text a phone field keeps when Enter or TAB leaves it: a North American
// number as NNN-NNN-NNNN, any other as typed when it fits the field's 12
// characters; a longer one is refused (nullopt), never cut.
std::optional<std::string> KeptPhone(std::string_view typed);
// What Enter and TAB keep of a field: KeptPhone for the phone numbers; for
// the others the text as typed (nullptr).
LeaveRule FieldLeaveRule(int field);

// What the form shows in a field's cells: its underscores, and the hyphens
// of the phone numbers.
std::string_view FieldPicture(int field);

}  // namespace orvan
