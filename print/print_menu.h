#pragma once
// The print menu of one card: address labels, the one-line listing and the
// printer margin. It reads the card and never changes it.
#include "cards/card_record.h"

namespace orvan {

class Program;

// Runs the menu until E. Every printed line and every file step goes through
// the program's error trap: a device error shows its box and the menu goes
// on with the next step; any other error ends the program.
void PrintMenu(Program& p, const CardRecord& card);

}  // namespace orvan
