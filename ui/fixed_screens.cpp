/*
 * Paints the program's fixed full-screen pages at hard-coded rows and columns. The splash and
 * farewell share one computer drawing that differs only in its banner, and the two text pages
 * share one framed panel. Later paints cover earlier ones, so the order of the calls is part of
 * each picture.
 */
#include "ui/fixed_screens.h"

#include <array>
#include <string>

#include "ui/draw_box.h"
#include "ui/paint.h"
#include "ui/sounds.h"

namespace orvan {

using namespace colours;

namespace {

// n must not be negative, as the cast would turn it into a huge length.
std::string Repeat(int n, unsigned char ch) { return std::string(static_cast<size_t>(n), static_cast<char>(ch)); }

using Banner = std::array<std::string_view, 5>;

// Rows are 19 characters wide, blank ones included, so that each paints its full width.
constexpr Banner kSplashBanner = {"                   ", "  V U D I D O R A  ", "                   ",
                                  "  P R E S E N T S  ", "                   "};
constexpr Banner kFarewellBanner = {"                   ", "                   ", "   T H E   E N D   ",
                                    "                   ", "                   "};

// The computer drawing shared by the splash and farewell screens.
void PaintComputer(Screen& s, const Banner& banner) {
  s.SetColour(kNormal);
  s.Clear();
  const std::string top = Repeat(31, 219), side = Repeat(2, 219), glass = Repeat(27, 176);
  Paint(s, 2, 26, kNormal, top);
  for (int r = 3; r <= 11; ++r) {
    Paint(s, r, 26, kNormal, side);
    Paint(s, r, 55, kNormal, side);
  }
  Paint(s, 12, 26, kNormal, top);
  Paint(s, 12, 48, kReverse, "\xFE \xFE \xFE");
  Paint(s, 13, 37, kNormal, Repeat(9, 219));
  Paint(s, 14, 32, kNormal, Repeat(19, 219));
  for (int r = 3; r <= 11; ++r) Paint(s, r, 28, kNormal, glass);
  // Height 8 puts the bottom edge on row 4 + 8 - 2 = 10, leaving rows 5 to 9 for the five banner
  // rows.
  DrawBox(s, 4, 30, 23, 8, kBlack, 2);
  for (int i = 0; i < 5; ++i) Paint(s, 5 + i, 32, kReverse, banner[static_cast<size_t>(i)]);
  const std::string unit = Repeat(48, 219);
  for (int r = 16; r <= 22; ++r) Paint(s, r, 18, kNormal, unit);
  DrawBox(s, 16, 16, 52, 8, kReverse, 1);
  Paint(s, 17, 19, kReverse, "PC");
  Paint(s, 21, 18, kReverse, Repeat(34, 240));
  DrawBox(s, 17, 53, 13, 6, kBright, 1);
  const std::string slot = Repeat(4, 205) + Repeat(1, 237) + Repeat(4, 205);
  Paint(s, 18, 55, kNormal, slot);
  Paint(s, 20, 55, kNormal, slot);
  Paint(s, 18, 54, kBlink, "\xFE");
  Paint(s, 24, 36, kNormal, "(SPACE BAR)");
  // Stays hidden after the splash; the farewell turns it on again.
  s.ShowCursor(false);
}

// The framed panel of the shareware notice and the information screen.
void PaintPanel(Screen& s) {
  s.SetColour(kBlack);
  s.Clear();
  DrawBox(s, 4, 6, 70, 18, kReverse, 2);
}

void CloseWithSpaceBar(Console& con) {
  Paint(con.screen(), 23, 35, kNormal, " (SPACE BAR)");
  Chirp(con);
  // The key is not looked at, so any key closes the page.
  con.WaitKey();
}

}  // namespace

void ShowSplash(Console& con) {
  Screen& s = con.screen();
  PaintComputer(s, kSplashBanner);
  con.WaitKey();
  const std::string white = Repeat(23, 219);
  // Covers exactly the banner's box, columns 30 to 52 on rows 4 to 10, before the title goes on
  // top.
  for (int r = 4; r <= 10; ++r) Paint(s, r, 30, kGreyPanel, white);
  const PaintStep panel[] = {
      {5, 32, kReverse, "P H O N E   B O O K"},
      {7, 32, kReverse, "     O R V A N     "},
      {9, 32, kReverse, "    VERSION 1.0    "},
      {24, 22, kNormal, "(S = START NOW          I = INFORMATION)"},
  };
  Paint(s, panel);
  Chirp(con);
}

void ShowShareNotice(Console& con) {
  Screen& s = con.screen();
  PaintPanel(s);
  // The notice's lines: 49 characters on row 6 from column 17, 64 from
  // column 9 on rows 8 to 18.
  Paint(s, 6, 17, kReverse, std::string(49, ' '));
  const std::string line(64, ' ');
  for (int r = 8; r <= 18; ++r) Paint(s, r, 9, kReverse, line);
  CloseWithSpaceBar(con);
}

void ShowInformation(Console& con) {
  static constexpr std::string_view kLines[12] = {
      "        I N F O R M A T I O N                                   ",
      " Phone Book Orvan was designed to provide the User with a quick ",
      " and easy way to store Data Base Phone Records. Not only do you ",
      " have a place to record an individual's home address and phone, ",
      " but additional space for a business address and phone; as well ",
      " as, general information.  You also have the ability to enter a ",
      " short code for each record (from 1 to 5 characters). By taking ",
      " advantage of this added feature,  you will be able to locate a ",
      " specific record very quickly.  This software will allow you to ",
      " alphabetically sort any standard text field, or search for any ",
      " specific text.  You will be able to call any phone number that ",
      " is listed, or print an address label for any given address.    ",
  };
  Screen& s = con.screen();
  PaintPanel(s);
  Paint(s, 6, 9, kReverse, kLines[0]);
  for (int i = 1; i < 12; ++i) Paint(s, 7 + i, 9, kReverse, kLines[i]);
  CloseWithSpaceBar(con);
}

void ShowFarewell(Console& con) {
  Screen& s = con.screen();
  PaintComputer(s, kFarewellBanner);
  con.WaitKey();
  s.SetColour(kNormal);
  s.Clear();
  // Undoes the hiding in PaintComputer, so the cursor is visible again on the cleared screen.
  s.ShowCursor(true);
}

}  // namespace orvan
