#pragma once
// The card editor: the fields of the card form edited in form order.
#include <cstdint>

#include "cards/card_record.h"
#include "terminal/console.h"

namespace orvan {

// Edits the 18 fields of one card, in form order and round again, until the
// user presses Enter in some field. Each field is stored as it is left.
// InsertMode is the program-wide flag of the field editor.
void EditCard(Console& con, int16_t& InsertMode, CardRecord& card);

}  // namespace orvan
