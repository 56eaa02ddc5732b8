#pragma once
// Shows the screen value in a terminal by difference: it remembers what the
// terminal shows and writes only the cells that changed, each run of them
// after one cursor move (or over the few unchanged cells between, where
// that is shorter), with one attribute change wherever the colour changes,
// and the cursor's position, visibility and shape. It produces bytes; the
// terminal's capabilities come in as strings and formatters, so it knows
// nothing of terminfo.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "terminal/screen.h"
#include "text/cp437.h"

namespace orvan {

struct TerminalCaps {
  std::function<std::string(int row, int col)> move;  // 0-based; required
  // Relative moves by n cells (may be empty): cuf, cub, cuu, cud.
  std::function<std::string(int n)> right, left, up, down;
  std::string right1, left1, line_start;  // cuf1, cub1, cr
  std::string clear, sgr0, bold, blink, reverse, default_colours;
  std::function<std::string(int colour)> fg, bg;       // empty: no colours
  std::string hide_cursor, show_cursor, block_cursor;  // civis, cnorm, cvvis
  bool colours16 = false;                              // bright foregrounds as colours of their own, not bold
  bool use_pairs = false;                              // colours at all
  // A clear fills the screen with the current background (terminfo bce);
  // otherwise it leaves the terminal's own colours.
  bool back_colour_erase = false;
  // The Linux console: cursor shapes through cnorm and cvvis, no ESC [ n SP q.
  bool linux_console = false;
  // Writing the bottom-right cell would scroll (auto margins without the
  // VT100 glitch): it is written between these, or not at all when empty.
  bool last_cell_scrolls = false;
  std::string margins_off, margins_on;
};

class ScreenWriter {
 public:
  explicit ScreenWriter(TerminalCaps caps);

  // Appends what makes the terminal show `screen` and its cursor.
  void Render(const Screen& screen, std::string& out);
  // The terminal's contents are unknown (first frame, resize): the next
  // Render clears it and paints every cell.
  void Invalidate() { valid_ = false; }
  // Clears the terminal, a window of `rows` x `cols`, and shows these lines
  // from the top, cursor hidden; the next Render paints the whole screen
  // again.
  void ShowNotice(std::span<const std::string_view> lines, int rows, int cols, std::string& out);

 private:
  struct Pen {
    int fg = -1, bg = -1;  // terminal colours, -1 the terminal's own
    bool bold = false, blink = false, reverse = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  // What a terminal cell shows: the character as the first code page 437
  // byte that looks like it, and the pen as its number in pens_.
  struct Shown {
    uint8_t ch = ' ';
    uint16_t pen = 0;  // kUnknownPen: nothing is known of the cell
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  static constexpr uint16_t kUnknownPen = 0xFFFF;
  uint16_t PenNumber(Colour c) const { return pen_of_[static_cast<size_t>((c.fg & 31) * 8 + (c.bg & 7))]; }
  Shown ShownFor(const Cell& cell) const { return Shown{same_look_[cell.ch], PenNumber(cell.colour)}; }
  Pen PenFor(Colour colour) const;
  // Whether a clear can leave the cells in this pen: one without
  // attributes, in the terminal's own colours or where a clear takes the
  // current background.
  bool ClearsTo(uint16_t pen) const;
  // The pen the most blank cells of `screen` have, of those on black (or
  // in the terminal's own colours) that a clear can leave; else the normal
  // text pen where a clear can leave it, else 0 (the terminal's own
  // colours).
  uint16_t ClearPenFor(const Screen& screen) const;
  // Clears the terminal in `pen`, which ClearsTo allows.
  void Clear(uint16_t pen, std::string& out);
  void SetPen(const Pen& pen, std::string& out);
  void MoveTo(int r, int c, std::string& out);
  void Put(int r, int c, const Shown& s, std::string& out);
  void ShowCursor(const CursorState& c, std::string& out);
  void AppendChar(uint8_t ch, std::string& out) const { out.append(Cp437Utf8(ch)); }

  TerminalCaps caps_;
  // Worked out once: the distinct pens, each colour's pen (by foreground *
  // 8 + background), and each character's look-alike.
  // At most the terminal's own colours and one pen for each colour pair.
  static constexpr size_t kMostPens = 1 + 32 * 8;
  std::array<Pen, kMostPens> pens_{};
  std::array<uint16_t, 32 * 8> pen_of_{};
  std::array<uint8_t, 256> same_look_{};
  bool valid_ = false;
  std::array<std::array<Shown, kCols>, kRows> shown_{};
  // The screen value and its rows' stamps that `shown_` was last made
  // from: a row with the same stamp needs no look.
  bool rows_known_ = false;
  uint64_t seen_identity_ = 0;
  std::array<uint64_t, kRows> seen_stamp_{};
  Pen pen_;
  bool pen_known_ = false;
  int row_ = -1, col_ = -1;  // where the terminal's cursor is; -1 unknown
  int cursor_mode_ = -1;     // 0 hidden, 1 normal, 2 block (Linux console); -1 unknown
  int cursor_style_ = -1;    // the ESC [ n SP q last sent
};

}  // namespace orvan
