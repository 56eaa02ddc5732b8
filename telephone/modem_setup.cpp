/*
 * Runs the set-up dialogue for the modem: it paints over the telephone menu, asks for port, speed
 * and dial method in turn, and saves the answers. ModemSetup collects them in a local
 * ModemSettings and writes the file only after the last one, so leaving at the port question
 * changes nothing. The painting helpers share row 15, where each question replaces the one before.
 */
#include "telephone/modem_setup.h"

#include <string>

#include "telephone/telephone_colours.h"
#include "ui/dialogue.h"
#include "ui/draw_box.h"
#include "ui/line_input.h"
#include "ui/paint.h"
#include "ui/sounds.h"

namespace orvan {

using namespace telephone_colours;

namespace {

const std::string kBlanks50(50, ' ');

void BlankMenuRows(Screen& s) {
  Paint(s, 12, 17, kText, kBlanks50);
  Paint(s, 14, 17, kText, kBlanks50);
  Paint(s, 16, 17, kText, kBlanks50);
  Paint(s, 18, 16, kText, kBlanks50);
}

// One question on row 15: the old text wiped, the new one painted, its
// marks painted again in the key colour.
struct Mark {
  // A screen column, not an offset into the question.
  int col;
  std::string_view text;
};
void AskOnRow15(Console& con, int col, std::string_view question, std::span<const Mark> marks) {
  Screen& s = con.screen();
  // The wipe covers columns 17 to 65, so no tail of a longer text stays beside the new question.
  Paint(s, 15, 17, kText, std::string(49, ' '));
  Paint(s, 15, col, kText, question);
  for (const Mark& m : marks) Paint(s, 15, m.col, kKey, m.text);
  Chirp(con);
}

void PaintPortQuestion(Screen& s, const ModemSettings& current) {
  const std::string port_line = "THE COM  PORT:    " + current.ComPort;
  const std::string baud_line = "THE BAUD RATE: " + current.BaudRate;
  // The stored dial command is shown as a word: TONE for exactly ATDT, PULSE for anything else.
  const std::string sys_line = "THE PHONE SYS: " + std::string(DialMethodText(current.DialCommand));
  const PaintStep heading[] = {
      {12, 23, kText, "PLEASE ENTER THE FOLLOWING INFORMATION"},
      {12, 20, kStar, "*"},
      {12, 63, kStar, "*"},
      {13, 23, kText, "        (ESC = EXIT THIS MENU)        "},
  };
  Paint(s, heading);
  DrawBox(s, 14, 16, 51, 4, kText, kSingleLine);
  const PaintStep port[] = {
      {15, 31, kText, "USE COM PORT 1 -OR- 2"},
      {15, 46, kKey, "-"},
      {15, 49, kKey, "-"},
  };
  Paint(s, port);
  DrawBox(s, 17, 26, 31, 7, kText, kSingleLine);
  const PaintStep values[] = {
      {18, 30, kKey, "CURRENT SYSTEM SETTINGS"},
      {19, 32, kText, port_line},
      {20, 32, kText, baud_line},
      {21, 32, kText, sys_line},
  };
  Paint(s, values);
}

}  // namespace

std::optional<ModemSettings> ModemSetup(Console& con, const Folder& folder, const ModemSettings& current) {
  Screen& s = con.screen();
  BlankMenuRows(s);
  PaintPortQuestion(s, current);

  ModemSettings chosen;
  // ESC is offered only here; the tone or pulse question accepts just its two letters.
  const uint8_t port = ChooseKey(con, "12\x1b");
  if (port == keys::kEsc) {
    // Grey on grey, this box wipes the dialogue, so the caller can paint its menu again.
    DrawBox(s, 13, 16, 51, 11, kPlain, kSingleLine);
    return std::nullopt;
  }
  chosen.ComPort = std::string(1, static_cast<char>(port));

  // Each column is the question's start plus the mark's offset: "=" is at offset 10, and 20 + 10 =
  // 30. Moving or rewording the question means changing these too.
  static constexpr Mark kSpeedMarks[] = {{30, "="}, {36, ","}, {42, ","}, {49, "&"}, {54, ":"}};
  AskOnRow15(con, 20, "BAUD RATE = 1200, 2400, 9600 & ETC:       ", kSpeedMarks);
  s.Locate(15, 57);
  s.SetColour(kKey);
  // The text is stored as it comes, with no check that it is a number; the file format can also
  // hold an empty speed.
  chosen.BaudRate = InputItem(con);

  static constexpr Mark kDialMarks[] = {{32, ":"}, {38, "="}, {45, "-"}, {48, "-"}, {52, "="}};
  AskOnRow15(con, 23, "PHONE SYS:   T = TONE -OR- P = PULSE      ", kDialMarks);
  chosen.DialCommand = ChooseKey(con, "TP") == 'T' ? "ATDT" : "ATDP";

  DrawBox(s, 14, 16, 51, 10, kPlain, kSingleLine);
  // A failed write throws, so the caller gets new settings only once they are in the file.
  WriteModemSettings(folder, chosen);
  return chosen;
}

}  // namespace orvan
