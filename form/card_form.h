#pragma once
// The card form: where each field sits on it, in form order, and its art.
#include <array>
#include <string>
#include <string_view>

#include "cards/card_record.h"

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

// What the form shows in a field's cells: its underscores, and the hyphens
// of the phone numbers.
std::string_view FieldPicture(int field);

}  // namespace orvan
