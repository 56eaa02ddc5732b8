#pragma once
// The card editor: the fields of the card form edited in form order.
#include <cstdint>

#include "cards/card_record.h"
#include "ui/field_editor.h"

namespace orvan {

// Edits the 18 fields of one card with the program's field editor, in form
// order and round again (TAB and ESC move on), until the user presses Enter
// in some field. Each field is stored as it is left.
void EditCard(FieldEditor& editor, CardRecord& card);

}  // namespace orvan
