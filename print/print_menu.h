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

// L-MARGIN.DAT, the printer's left margin, read each time the menu opens
// and rewritten by its R key alone.
inline constexpr const char* kMarginFileName = "L-MARGIN.DAT";

// Reads the first number of the file, blanks and line ends before it skipped.
// The value is not checked: text without a number reads as 0, and a value
// past 16 bits (however long the digits run) is held at -32768 or 32767.
// A missing file is error 53 and a file with nothing in it 62 (input past
// end), like any other file error.
int16_t ReadLeftMargin(const Folder& folder);
// Replaces the file with the margin's number line: 5 -> " 5 \r\n".
void WriteLeftMargin(const Folder& folder, int16_t margin);

}  // namespace orvan
