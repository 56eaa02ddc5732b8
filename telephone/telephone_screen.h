#pragma once
// The telephone module: the telephone screen for one card, its number and
// call-type menus, the set-up, and the call through the modem.
#include <cstdint>
#include <string_view>

#include "cards/card_deck.h"
#include "cards/card_record.h"
#include "devices/dialer.h"
#include "devices/serial.h"
#include "files/files.h"
#include "terminal/console.h"
#include "trap/error_trap.h"

namespace orvan {

// What the module works with: the console, the folder of TEL-OPT.DAT, the
// serial ports and, when there is one, the phone handler that places calls
// in place of the modem.
struct TelephoneDevices {
  Console& con;
  const Folder& folder;
  SerialPorts& serial;
  Dialer* dialer = nullptr;
};

// Runs the whole dialogue; returns on ESC or after a call was placed and
// disconnected. Leaves the screen as it stands. A failure leaves as IoError
// from wherever the dialogue stood; an open port is released first.
void TelephoneScreen(const TelephoneDevices& d, std::string_view HomeNumber, std::string_view WorkNumber,
                     std::string_view FirstName, std::string_view LastName, int16_t NameColumn);

// The column at which a name line of r characters starts, centred on
// columns 22 to 61 (22 + (40 - r) / 2, a half going to the even neighbour).
int16_t NameColumn(int r);

// Takes the numbers and names of the card, blanks at both ends removed, and
// runs the telephone screen under the error trap: a failure abandons the
// whole dialogue, and a device failure then returns here.
void PrepareCall(const TelephoneDevices& d, ErrorTrap& trap, const CardRecord& card);

// T: the telephone screen for the current card, then the card screen again.
void TelephoneCommand(const TelephoneDevices& d, ErrorTrap& trap, CardDeck& deck);

}  // namespace orvan
