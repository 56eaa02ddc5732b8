/*
 * Paints the card screen in layers, where later paint covers earlier cells: first the form, then a
 * card's values, with the help box and menu bar in rows of their own. Plain text goes down in the
 * normal colour, and its highlights are painted over it at fixed columns, so changing a text means
 * recounting those columns. The functions keep no state besides the Screen passed in.
 */
#include "form/card_screen.h"

#include <string>

#include "form/card_form.h"
#include "text/text_format.h"
#include "ui/dialogue.h"
#include "ui/draw_box.h"
#include "ui/paint.h"

namespace orvan {

using namespace colours;

void ClearMessageRow(Screen& s) {
  s.PrintAt(1, 1, std::string(80, ' '), kBright);
  s.LineEnd();
}

void DrawCardTemplate(Screen& s, bool clear_first) {
  if (clear_first) {
    s.SetColour(kNormal);
    s.Clear();
    s.ShowCursor(false);
    s.SetCursorShape(0, 7);
  }
  // Set again because without clear_first the caller's colour is still in force; in that case only
  // the form's own cells are overwritten, values included.
  s.SetColour(kNormal);
  const auto& lines = CardTemplate();
  for (size_t i = 0; i < lines.size(); ++i) {
    s.Locate(kTemplateRow + static_cast<int>(i), kTemplateCol);
    s.Print(lines[i], true);
  }
  // The art already holds this title in the normal colour; here it is covered in bright, with one
  // blank on either side.
  Paint(s, 6, 32, kBright, " PHONE BOOK ORVAN ");
}

namespace {

// A date part in its two cells. A value from a card file that does not fit
// two cells shows as "**", so it never paints over its neighbours.
std::string DatePart(int16_t v) { return FitPictureNumber(v, "##"); }

}  // namespace

void ShowCard(Screen& s, const CardRecord& card) {
  for (int f = 0; f < kFieldCount; ++f) {
    const FieldPlace& p = FieldTable[static_cast<size_t>(f)];
    if (LayoutOf(f).is_integer) {
      // Day and year are painted together with the month. A month of 0 blanks all eight cells,
      // hyphens too, even if day and year are set: 0, 5, 70 shows nothing.
      if (f != kBirthMonth) continue;  // the date is painted as one piece
      Paint(s, 10, 67, kBright, "  ");
      if (card.Date(kBirthMonth) != 0) {
        const std::string month = DatePart(card.Date(kBirthMonth));
        const std::string day = DatePart(card.Date(kBirthDay));
        const std::string year = DatePart(card.Date(kBirthYear));
        const PaintStep date[] = {
            {10, 67, kBright, month}, {10, 69, kNormal, "-"},  {10, 70, kBright, day},
            {10, 72, kNormal, "-"},   {10, 73, kBright, year},
        };
        Paint(s, date);
      } else {
        Paint(s, 10, 69, kBright, "    ");
        Paint(s, 10, 73, kBright, "  ");
      }
      continue;
    }
    // Clears the full screen length first, since a last name stores 16 characters but has 18
    // cells, and the last two would keep their underscores.
    Paint(s, p.row, p.col, kBright, std::string(static_cast<size_t>(p.length), ' '));
    Paint(s, p.row, p.col, kBright, card.Text(f));
    // The hyphens cover the 4th and 8th cells whatever is stored there: "2125550100" shows as
    // "212-550-00".
    if (f == kHomePhone) {
      Paint(s, 7, 14, kNormal, "-");
      Paint(s, 7, 18, kNormal, "-");
    } else if (f == kWorkPhone) {
      Paint(s, 7, 62, kNormal, "-");
      Paint(s, 7, 66, kNormal, "-");
    }
  }
  s.SetColour(kBright);
}

void DrawSelectHelp(Screen& s) {
  // DrawBox's last row is top + height - 2, so height 4 covers rows 2 to 4.
  DrawBox(s, 2, 1, 80, 4, kNormal, 1);
  const PaintStep steps[] = {
      {3, 3, kNormal, "TO SELECT A CARD:  ARROW UP - ARROW DOWN - PAGE UP - PAGE DOWN - HOME - END"},
      {3, 19, kBright, ":"},
      {3, 31, kBright, "-"},
      {3, 44, kBright, "-"},
      {3, 54, kBright, "-"},
      {3, 66, kBright, "-"},
      {3, 73, kBright, "-"},
  };
  Paint(s, steps);
}

void DrawEditHelp(Screen& s) {
  PaintRowPrompt(s, {10, "TAB KEY  =  NEXT FIELD             ENTER  =  EDITING COMPLETED", "="});
}

std::string CountText(long count) { return FitPictureNumber(count, "#,###"); }

void DrawMenuBar(Screen& s, long count) {
  DrawSelectHelp(s);
  DrawBox(s, 23, 1, 80, 4, kNormal, 1);
  const PaintStep bar[] = {
      {24, 3, kNormal, "FILES:         ADD CARD - EDIT CARD - DELETE - LOCATE - PRINT - SORT - TELE"},
      {23, 15, kNormal, "\xC2"},
      {24, 15, kNormal, "\xB3"},
      {25, 15, kNormal, "\xC1"},
  };
  Paint(s, bar);
  // The count fills columns 9 to 13, just short of the divider at 15; as CountText pads to five
  // cells, a shorter count leaves no old digits behind.
  Paint(s, 24, 9, kReverse, CountText(count));
  const PaintStep letters[] = {
      {24, 18, kBright, "A"}, {24, 29, kBright, "E"}, {24, 41, kBright, "D"}, {24, 50, kBright, "L"},
      {24, 59, kBright, "P"}, {24, 67, kBright, "S"}, {24, 74, kBright, "T"},
  };
  Paint(s, letters);
}

// The clear also removes the help box and the menu bar; DrawMenuBar paints both again.
void RedrawCardScreen(Screen& s, const CardRecord& card) {
  DrawCardTemplate(s, true);
  ShowCard(s, card);
}

}  // namespace orvan
