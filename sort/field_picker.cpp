#include "sort/field_picker.h"

#include "form/card_form.h"
#include "ui/sounds.h"

namespace orvan {

int16_t PickField(Console& con) {
  Screen& s = con.screen();
  size_t entry = 0;
  for (;;) {
    if (FieldTable[entry].row == 0) entry = 0;  // the end marker leads back to the first field
    s.Locate(FieldTable[entry].row, FieldTable[entry].col);
    s.ShowCursor(true);
    uint8_t c;
    do {
      c = con.ReadChar();
      // An extended key: its scan code is ignored too. A paste is refused
      // aloud, as in every menu.
      if (c == 0 && con.ReadChar() == kPasteKey.code) Warble(con);
    } while (c != keys::kTab && c != keys::kEnter);
    if (c == keys::kEnter) {
      s.ShowCursor(false);
      return static_cast<int16_t>(entry);
    }
    ++entry;
  }
}

}  // namespace orvan
