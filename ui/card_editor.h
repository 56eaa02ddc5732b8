#pragma once
// Walking the fields of the card form in form order: EditCard edits them,
// PickField picks one of them.
#include <cstdint>

#include "cards/card_record.h"
#include "terminal/console.h"

namespace orvan {

// Edits the 18 fields of one card, in form order and round again, until the
// user presses Enter in some field. Each field is stored as it is left.
// InsertMode is the program-wide flag of the field editor.
void EditCard(Console& con, int16_t& InsertMode, CardRecord& card);

// The field picker of the sort command: returns the FieldIndex (0..17)
// under the cursor when ENTER is pressed. TAB moves on, past the last field
// back to the first; every other key, both bytes of an extended key
// included, is ignored without a sound.
int16_t PickField(Console& con);

}  // namespace orvan
