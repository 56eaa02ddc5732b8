#pragma once
// The card screen: row 1 messages, rows 2-4 help box, rows 5-22 the card
// form, rows 23-25 the menu bar with the card count.
#include <string>

#include "cards/card_record.h"
#include "terminal/console.h"

namespace orvan {

void ClearMessageRow(Screen& s);
// With clear_first: clears the screen in 7 on 0 and hides the cursor (shape
// set to a full block). Then paints the form and its bright title; leaves
// the colour at 15 on 0.
void DrawCardTemplate(Screen& s, bool clear_first);
// Paints one card's values into the form; leaves 15 on 0.
void ShowCard(Screen& s, const CardRecord& card);
void DrawSelectHelp(Screen& s);
void DrawEditHelp(Screen& s);
// The help box and the menu bar, with the count of FILE-NUM.DAT.
void DrawMenuBar(Screen& s, long count);
// The count as the menu bar shows it: "#,###", five cells; a count that
// does not fit shows as five stars.
std::string CountText(long count);
// The card screen painted anew after a command that used the whole screen:
// the form and the card; the menu bar follows once its count is read.
void RedrawCardScreen(Screen& s, const CardRecord& card);

}  // namespace orvan
