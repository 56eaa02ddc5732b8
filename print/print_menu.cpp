#include "print/print_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "files/io_error.h"
#include "form/card_screen.h"
#include "print/margin_file.h"
#include "print/print_lines.h"
#include "text/text_format.h"
#include "ui/dialogue.h"
#include "ui/draw_box.h"
#include "ui/line_input.h"
#include "ui/paint.h"
#include "ui/sounds.h"

namespace orvan {

using namespace colours;

namespace {

// What the menu holds while it is up.
struct MenuState {
  const PrintDevices& d;
  const CardRecord& card;
  PrintValues values;
  int16_t LeftMargin = 0;
};

void PaintMenu(Screen& s, const MenuState& m) {
  s.SetColour(kBlack);
  s.Clear();
  const std::string name = MenuName(m.values);
  const std::string margin_line = "R  RESET THE LEFT PRINTING MARGIN - CURRENTLY SET ON: " + NumberForm(m.LeftMargin);
  DrawBox(s, 2, 26, 31, 4, kNormal, 1);
  Paint(s, 3, 30, kBright, "ORVAN MODE:  PRINT INFO");
  DrawBox(s, 7, 4, 75, 12, kNormal, 1);
  const MenuLine items[] = {
      {8, 7, "H  PRINT ADDRESS LABEL WITH HOME ADDRESS FOR:", "H"},
      {10, 7, "W  PRINT ADDRESS LABEL WITH WORK ADDRESS FOR:", "W"},
      {12, 7, "L  PRINT A ONE LINE LISTING OF THE NAME AND PHONE NUMBERS", "L"},
      {14, 7, margin_line, "R"},
      {16, 7, "E  ESCAPE FROM THIS MENU WITHOUT PRINTING ANY INFORMATION", "E"},
  };
  Paint(s, 8, 53, kBright, name);
  Paint(s, 10, 53, kBright, name);
  PaintMenuLines(s, items, kNormal, kBright);
}

void BlankPromptRows(Screen& s) {
  for (int row = 20; row <= 23; ++row) s.PrintAt(row, 1, std::string(80, ' '), kNormal);
}

// Asks for the printer to be on line and waits for any key; there is no
// way to cancel here.
void PrinterPrompt(Console& con) {
  Screen& s = con.screen();
  DrawBox(s, 20, 21, 41, 5, kNormal, 1);
  Paint(s, 21, 25, kBright, "MAKE SURE YOUR PRINTER IS ON LINE");
  Paint(s, 22, 25, kNormal, "  (IF ON... HIT YOUR SPACE BAR)  ");
  Chirp(con);
  con.WaitKey();
}

// One print action is one printer job. Each line is a step of its own: a
// line the printer refuses is lost, the device box is shown, and printing
// goes on with the next line.
void PrintJob(MenuState& m, const std::vector<std::string>& lines) {
  PrinterPrompt(m.d.con);
  Printer& printer = m.d.printer;
  // A spooler slow to take the job is waited for through the console, as
  // the phone handler is: keys typed meanwhile are dropped, and a signal
  // that ends the program ends the wait at once.
  struct ConsoleWait {
    ConsoleWait(Printer& p, Console& con) : printer(p) {
      printer.SetWait([&con](int fd, Clock::time_point deadline) { return con.WaitReadable(fd, deadline); });
    }
    ~ConsoleWait() { printer.SetWait({}); }
    Printer& printer;
  } wait(printer, m.d.con);
  m.d.trap.Step([&] { printer.BeginJob(); });
  for (const std::string& line : lines) m.d.trap.Step([&] { printer.PrintLine(line); });
  m.d.trap.Step([&] { printer.EndJob(); });
  BlankPromptRows(m.d.con.screen());
}

void HomeLabel(MenuState& m) { PrintJob(m, LabelLines(m.card, m.values, false, m.LeftMargin)); }
void WorkLabel(MenuState& m) { PrintJob(m, LabelLines(m.card, m.values, true, m.LeftMargin)); }
void Listing(MenuState& m) { PrintJob(m, ListingLines(m.values, m.LeftMargin)); }

// Asks for a margin until one from 1 to 10 is given. The line input refuses
// by itself, with "Redo from start", letters, more than one number and a
// value outside 16 bits; an empty line reads 0 and a fraction is rounded
// (halves to even: 0.5 is 0, 10.5 is 10), so only what rounds into 1 to 10
// is taken.
int16_t AskMargin(Console& con) {
  Screen& s = con.screen();
  for (;;) {
    Paint(s, 21, 28, kNormal, "ENTER NEW LEFT MARGIN:");
    Chirp(con);
    Paint(s, 21, 52, kBlack, "     ");
    s.Locate(21, 52);
    s.SetColour(kBright);
    const int16_t value = InputInteger(con);
    if (value >= 1 && value <= 10) return value;
    Paint(s, 21, 52, kNormal, "        ");
    Warble(con);
  }
}

void ResetMargin(MenuState& m) {
  Screen& s = m.d.con.screen();
  DrawBox(s, 20, 21, 41, 4, kNormal, 1);
  const bool cursor_shown = s.Cursor().visible;
  const int16_t value = AskMargin(m.d.con);
  s.ShowCursor(cursor_shown);  // the line input shows it for the entry only
  // The old number form may be wider than the new one (10 -> 5, or a hand-
  // edited value): blank all of it, not just two cells, before the new one.
  const size_t old_width = std::max<size_t>(NumberForm(m.LeftMargin).size(), 2);
  m.LeftMargin = value;
  m.d.trap.Step([&] { WriteLeftMargin(m.d.folder, value); });
  BlankPromptRows(s);
  Paint(s, 14, 61, kNormal, std::string(old_width, ' '));
  Paint(s, 14, 61, kNormal, NumberForm(m.LeftMargin));
}

struct MenuKey {
  uint8_t key;
  void (*run)(MenuState&);  // null: leave the menu
};

constexpr MenuKey kMenuKeys[] = {
    {'H', HomeLabel}, {'W', WorkLabel}, {'L', Listing}, {'R', ResetMargin}, {'E', nullptr},
};

}  // namespace

void PrintMenu(const PrintDevices& d, const CardRecord& card) {
  MenuState m{d, card, {}, 0};
  // A device error here (L-MARGIN.DAT is not a plain file) leaves margin 0;
  // a missing or unreadable file ends the program through the trap.
  d.trap.Step([&] { m.LeftMargin = ReadLeftMargin(d.folder); });
  m.values = PrepareValues(card);
  PaintMenu(d.con.screen(), m);
  for (;;) {
    const MenuKey& hit = ChooseEntry<MenuKey>(d.con, kMenuKeys);
    if (!hit.run) return;
    hit.run(m);
  }
}

void PrintCommand(const PrintDevices& d, const CardDeck& deck) {
  const CardRecord card = deck.Current();  // the menu works on a copy
  PrintMenu(d, card);
  Screen& s = d.con.screen();
  RedrawCardScreen(s, deck.Current());
  long count = 0;
  if (d.trap.Step([&] { count = ReadCardCounter(d.folder); })) DrawMenuBar(s, count);
}

}  // namespace orvan
