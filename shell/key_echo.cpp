/*
 * Paints fixed colour and character samples once, then loops on WaitKey, rewriting row 1 for each
 * key until Q returns 0 without being shown.
 */
#include "shell/key_echo.h"

#include <string>

namespace orvan {

int RunKeyEcho(Console& con) {
  Screen& s = con.screen();
  s.SetColour(7, 0);
  s.Clear();
  s.PrintAt(3, 1, "Key test: press keys; Q ends.", Colour{7, 0});
  s.PrintAt(5, 1, "Blink", Colour{31, 0});
  s.PrintAt(5, 10, "Reverse", Colour{0, 7});
  s.PrintAt(5, 20, "Bright", Colour{15, 1});
  s.PrintAt(6, 1, "\xC9\xCD\xBB \xB0\xB1\xB2 \x01 \x82", Colour{7, 0});
  bool block = false;
  for (int n = 1;; ++n) {
    const Key k = con.WaitKey();
    if (k.IsChar('Q')) return 0;
    if (k == Key::Ext(keys::kIns)) block = !block;
    s.SetCursorShape(block ? 0 : 6, 7);
    const std::string line = "KEY " + std::to_string(n) + (k.extended ? " EXT " : " CHAR ") + std::to_string(k.code);
    // Padding to 40 wipes what a longer line left behind; the subtraction is unsigned, so the text
    // must not exceed 40.
    s.PrintAt(1, 1, line + std::string(40 - line.size(), ' '), Colour{7, 0});
    s.Locate(1, static_cast<int>(line.size()) + 1);
  }
}

}  // namespace orvan
