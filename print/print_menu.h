#pragma once
// P: the print menu of one card: address labels, the one-line listing and
// the printer margin. It reads the card and never changes it.
#include <cstdint>

#include "cards/card_deck.h"
#include "cards/card_record.h"
#include "devices/printer.h"
#include "files/files.h"
#include "terminal/console.h"
#include "trap/error_trap.h"

namespace orvan {

// What printing works with.
struct PrintDevices {
  Console& con;
  const Folder& folder;  // L-MARGIN.DAT
  Printer& printer;
  ErrorTrap& trap;
};

// Runs the menu until E. Every printed line and every file step goes through
// the error trap: a device error shows its box and the menu goes on with the
// next step; any other error ends the program.
void PrintMenu(const PrintDevices& d, const CardRecord& card);

// The print menu for the current card, then the card screen again.
void PrintCommand(const PrintDevices& d, const CardDeck& deck);

}  // namespace orvan
