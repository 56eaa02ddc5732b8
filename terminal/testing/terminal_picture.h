#pragma once
// The picture a terminal shows, checked against the screen value: the
// terminals the picture tests run on, what each must show for a cell of
// the 16-colour text scheme, and the comparison of an emulated terminal
// with the screen value, cell by cell and the cursor.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "terminal/display.h"
#include "terminal/screen.h"
#include "terminal/screen_writer.h"
#include "terminal/testing/vt_screen.h"

namespace orvan::test {

// A terminal of the picture tests: a terminfo entry of the machine, read as
// the program reads it.
struct TerminalKind {
  std::string_view name;  // in messages
  std::string_view entry;
  // What the program should make of it: 16 colours (bright ones of their
  // own), 8 or none; whether a clear fills with the background.
  int colours = 0;
  bool bce = false;
  bool drop_bce = false;  // the entry's bce taken away
};

// xterm-256color, tmux-256color, screen, linux, an 8-colour xterm, xterm
// without bce, xterm-mono (no colours, no blink, no cursor hiding), vt220,
// and vt100 and vt102 (no colours, delays in their strings).
std::span<const TerminalKind> TerminalKinds();

// The program's capabilities on this terminal; nullopt when the machine has
// no such entry.
std::optional<TerminalCaps> CapsFor(const TerminalKind& kind);

// An emulated terminal of this kind: erasing as the entry says.
inline VtScreen EmulatorFor(const TerminalCaps& caps, int rows = kRows, int cols = kCols) {
  return VtScreen(rows, cols, caps.back_colour_erase);
}

// What the emulated terminal shows where it differs from the screen value
// (the first few cells, and the cursor); empty when the picture is right.
// A cell shows its character, its background and reverse video, and,
// unless it is a plain blank, its foreground, bold and blink; with colours
// the text-mode colours are the terminal's (black as black, never the
// terminal's own colours), bright foregrounds bright where the terminal has
// 16 colours and bold where it has 8; without colours a bright foreground
// is bold and any background but black reverse. Blink, bold, reverse and a
// hidden cursor count where the terminal has them. Cells past the 80 x 25
// show blanks (on a black background where a clear can make it).
std::string PictureMismatch(const Screen& screen, const VtScreen& vt, const TerminalCaps& caps);
// The 80 x 25 cells alone.
std::string CellsMismatch(const Screen& screen, const VtScreen& vt, const TerminalCaps& caps);

// The same for a notice of these lines, the whole window in the normal
// text colours.
std::string NoticeMismatch(const VtScreen& vt, const TerminalCaps& caps, std::span<const std::string> lines);

// The program's display on an emulated terminal: each frame's bytes go
// through the emulator and the picture is compared.
class PicturedTerminal {
 public:
  explicit PicturedTerminal(const TerminalCaps& caps) : caps_(caps), display_(caps), vt_(EmulatorFor(caps)) {}

  // The window takes a new size.
  void Resize(int rows, int cols);
  void Invalidate() { display_.Invalidate(); }
  // Presents the screen value; what the terminal shows wrong, empty when
  // the picture (or the size notice) is right.
  std::string Frame(const Screen& screen);
  const VtScreen& vt() const { return vt_; }
  size_t bytes() const { return bytes_; }

 private:
  TerminalCaps caps_;
  Display display_;
  VtScreen vt_;
  size_t bytes_ = 0;
};

}  // namespace orvan::test
