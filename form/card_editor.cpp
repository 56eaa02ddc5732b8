#include "form/card_editor.h"

#include <string>

#include "form/card_form.h"
#include "form/card_screen.h"
#include "text/text_format.h"
#include "ui/paint.h"

namespace orvan {

namespace {

// The picture a date part is printed in once it is stored.
std::string_view DatePicture(int field) { return field == kBirthYear ? "##" : "##_-"; }

// The text the editor starts from: a text field without its trailing
// blanks (zero bytes are kept), a date in decimal without a leading blank.
std::string StartingText(const CardRecord& card, int field) {
  if (LayoutOf(field).is_integer) return std::to_string(card.Date(field));
  return std::string(TrimRight(card.Text(field)));
}

void StoreField(Screen& s, CardRecord& card, int field, const FieldPlace& place, std::string_view result) {
  if (TypingLength(field) > place.length) {
    // The cells typed in beyond the field are the form's blanks again.
    Paint(s, place.row, place.col + place.length, colours::kNormal,
          std::string(static_cast<size_t>(TypingLength(field) - place.length), ' '));
    s.SetColour(colours::kBright);
  }
  if (!LayoutOf(field).is_integer) {
    card.SetText(field, result);  // blank-filled, or cut to the stored width
    return;
  }
  const int16_t value = RoundHalfEvenClamped(ReadNumber(result));
  card.SetDate(field, value);
  s.Locate(place.row, place.col);
  // A value from the card file too wide for two cells shows as stars, so it
  // never paints over the next date part.
  s.Print(FitPictureNumber(value, DatePicture(field)));
}

}  // namespace

void EditCard(FieldEditor& editor, CardRecord& card) {
  Screen& s = editor.console().screen();
  // The empty form covers the shown values; a field shows its value again
  // when the walk reaches it.
  DrawCardTemplate(s, false);
  for (;;) {
    s.SetColour(colours::kBright);
    for (int field = 0; field < kFieldCount; ++field) {
      const FieldPlace& place = FieldTable[static_cast<size_t>(field)];
      const FieldEdit edit = editor.Edit(place.row, place.col, StartingText(card, field), TypingLength(field), -1,
                                         FieldPicture(field), FieldLeaveRule(field));
      StoreField(s, card, field, place, edit.text);
      if (edit.end == EditEnd::kEnter) {
        ClearMessageRow(s);
        return;
      }
    }
  }
}

}  // namespace orvan
