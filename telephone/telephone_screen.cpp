#include "telephone/telephone_screen.h"

#include <memory>
#include <optional>
#include <string>

#include "devices/modem_settings.h"
#include "devices/serial_device_string.h"
#include "files/io_error.h"
#include "telephone/dial_line.h"
#include "telephone/modem_setup.h"
#include "telephone/telephone_colours.h"
#include "text/text_format.h"
#include "ui/dialogue.h"
#include "ui/draw_box.h"
#include "ui/paint.h"
#include "ui/sounds.h"

namespace orvan {

using namespace telephone_colours;

namespace {

const std::string kBlanks50(50, ' ');

void PaintMenu(Screen& s, std::span<const MenuLine> lines) { PaintMenuLines(s, lines, kText, kKey); }

void PaintOpening(Screen& s, std::string_view first, std::string_view last, int16_t column) {
  s.SetColour(colours::kBlack);
  s.Clear();
  DrawBox(s, 2, 26, 31, 4, kText, kSingleLine);
  Paint(s, 3, 30, kText, "ORVAN MODE:   TELEPHONE");
  DrawBox(s, 7, 14, 55, 18, kText, kSingleLine);
  Paint(s, 8, 20, kText, "YOU HAVE REQUESTED A SYSTEM ASSISTED CALL TO");
  Paint(s, 10, column, kKey, std::string(first) + " " + std::string(last));
}

void PaintNumberMenu(Screen& s, std::string_view home, std::string_view work) {
  const std::string home_line = "H  PLACE A CALL TO THE HOME NUMBER:  " + std::string(home);
  const std::string work_line = "W  PLACE A CALL TO THE WORK NUMBER:  " + std::string(work);
  const MenuLine menu[] = {
      {12, 17, home_line, "H"},
      {14, 17, work_line, "W"},
      {16, 17, "S  INITIAL SETUP OR CHANGE THE CURRENT INFORMATION", "S"},
      {18, 16, "ESC EXIT THIS MENU AND RETURN TO PHONE BOOK ORVAN ", "ESC"},
  };
  PaintMenu(s, menu);
}

void PaintCallTypeMenu(Console& con, bool home, std::string_view number) {
  Screen& s = con.screen();
  Paint(s, 12, 17, kText, kBlanks50);
  Paint(s, 14, 17, kText, kBlanks50);
  Paint(s, 16, 17, kText, kBlanks50);
  Paint(s, 18, 16, kText, kBlanks50);
  Paint(s, 12, 22, kText,
        std::string(home ? "HOME NUMBER WAS SELECTED:  " : "WORK NUMBER WAS SELECTED:  ") + std::string(number));
  Paint(s, 12, 19, kStar, "*");
  Chirp(con);
  const MenuLine menu[] = {
      {14, 27, "A  PLACE:  LOCAL  CALL", "A"},
      {16, 27, "B  PLACE:  1 PLUS CALL", "B"},
      {18, 27, "C  PLACE:  LONG DISTANCE CALL", "C"},
      {20, 26, "ESC EXIT TELEPHONE MODE", "ESC"},
  };
  PaintMenu(s, menu);
}

struct Confirmation {
  int col;
  std::string_view text;
  int star_left;
  int star_right;
};

void PaintConfirmation(Console& con, CallType type) {
  static constexpr Confirmation kConfirmations[] = {
      {21, "THE CALL THAT YOU PLACED WAS A LOCAL CALL", 19, 63},
      {21, "THE CALL THAT YOU PLACED WAS A 1 PLUS CALL", 19, 64},
      {22, "THE CALL PLACED WAS A LONG DISTANCE CALL", 20, 63},
  };
  Screen& s = con.screen();
  const PaintStep wipe[] = {
      {12, 19, kText, " "},
      {14, 27, kText, std::string_view(kBlanks50).substr(0, 22)},
      {16, 27, kText, std::string_view(kBlanks50).substr(0, 22)},
      {18, 27, kText, std::string_view(kBlanks50).substr(0, 29)},
  };
  Paint(s, wipe);
  const Confirmation& c = kConfirmations[static_cast<int>(type)];
  Paint(s, 14, c.col, kText, c.text);
  Paint(s, 14, c.star_left, kStar, "*");
  Paint(s, 14, c.star_right, kStar, "*");
  Chirp(con);
}

void PaintDisconnectBox(Screen& s) {
  DrawBox(s, 16, 16, 51, 8, kText, kSingleLine);
  const PaintStep box[] = {
      {17, 26, kKey, "MODEM DISCONNECT INSTRUCTIONS"},
      {19, 19, kText, "WHEN MODEM STOPS DIALING YOUR PHONE NUMBER"},
      {20, 19, kText, " 1 LIFT RECEIVER OR TURN SPEAKER PHONE ON"},
      {20, 19, kKey, " 1"},
      {21, 19, kText, " 2 PRESS ANY KEY TO DISCONNECT YOUR MODEM"},
      {21, 19, kKey, " 2"},
  };
  Paint(s, box);
}

const std::string& Pick(const std::string& newer, const std::string& file) { return newer.empty() ? file : newer; }

// Opens the port, sends the line and keeps the port open for the key that
// disconnects. A failed send releases the port before the failure goes on.
void PlaceCall(const TelephoneDevices& d, const std::string& device_string, const std::string& dial_line) {
  std::unique_ptr<SerialLine> line = d.serial.Open(device_string);
  try {
    line->SendLine(dial_line);
  } catch (...) {
    line->Close();
    throw;
  }
  PaintDisconnectBox(d.con.screen());
  d.con.WaitKey();
  line->Close();
}

// The call through the phone handler: it is given the number as a tel: URI,
// and the key at the disconnect box ends the call. A number with no digit
// to dial fails as a malformed dial would, and nothing is run.
void HandOverCall(const TelephoneDevices& d, CallType type, const std::string& number) {
  const std::optional<std::string> uri = TelUri(type, number);
  if (!uri) throw IoError(err::kBadFileName, "dialer: the number has no digits to dial");
  // The wait goes through the console: keys typed meanwhile are dropped,
  // and a signal ends the program at once.
  d.dialer->Dial(*uri, [&d](int fd, Clock::time_point deadline) { return d.con.WaitReadable(fd, deadline); });
  PaintDisconnectBox(d.con.screen());
  d.con.WaitKey();
}

}  // namespace

void TelephoneScreen(const TelephoneDevices& d, std::string_view HomeNumber, std::string_view WorkNumber,
                     std::string_view FirstName, std::string_view LastName, int16_t NameColumn) {
  Console& con = d.con;
  Screen& s = con.screen();
  PaintOpening(s, FirstName, LastName, NameColumn);

  ModemSettings NewSettings;  // what a set-up of this visit chose
  ModemSettings file;
  bool home = true;
  for (;;) {
    file = ReadModemSettings(d.folder);
    PaintNumberMenu(s, HomeNumber, WorkNumber);
    const uint8_t choice = ChooseKey(con, "HWS\x1b");
    if (choice == keys::kEsc) return;
    if (choice == 'S') {
      if (std::optional<ModemSettings> set = ModemSetup(con, d.folder, file)) NewSettings = *set;
      continue;  // the menu again, with the file as it now stands
    }
    home = choice == 'H';
    break;
  }

  const std::string number(TrimBlanks(home ? HomeNumber : WorkNumber));
  PaintCallTypeMenu(con, home, number);
  // A, B and C are the call types in their order.
  const uint8_t choice = ChooseKey(con, "ABC\x1b");
  if (choice == keys::kEsc) return;
  const auto type = static_cast<CallType>(choice - 'A');

  PaintConfirmation(con, type);
  if (d.dialer) return HandOverCall(d, type, number);
  const std::string& port = Pick(NewSettings.ComPort, file.ComPort);
  const std::string& speed = Pick(NewSettings.BaudRate, file.BaudRate);
  const std::string& command = Pick(NewSettings.DialCommand, file.DialCommand);
  PlaceCall(d, DeviceString(port, speed), DialLine(type, command, number));
}

}  // namespace orvan
