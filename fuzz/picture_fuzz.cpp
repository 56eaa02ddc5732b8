// Random paints, clears, cursor changes, invalidations and changes of the
// window's size, shown through the program's display on an emulated
// terminal of each kind the picture tests know: after every frame the
// terminal shows the screen value (or the size notice).
//
// The input: the first byte picks the terminal; then one operation a byte,
// its arguments in the bytes after it. A byte with the top bit set is
// followed by a frame; the last operation always is.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "terminal/testing/terminal_picture.h"

using namespace orvan;

namespace {

// The bytes of the input, read one at a time; 0 past the end.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  int In(int low, int high) { return low + Next() % (high - low + 1); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

const std::vector<TerminalCaps>& AllCaps() {
  static const std::vector<TerminalCaps> caps = [] {
    std::vector<TerminalCaps> out;
    for (const auto& kind : test::TerminalKinds())
      if (auto c = test::CapsFor(kind)) out.push_back(*c);
    if (out.empty()) fuzz::Fail("no terminfo entry of the picture tests on this machine");
    return out;
  }();
  return caps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Bytes in(data, size);
  const auto& all = AllCaps();
  const TerminalCaps& caps = all[in.Next() % all.size()];
  test::PicturedTerminal term(caps);
  Screen s;
  int frames = 0;
  while (!in.Done()) {
    const uint8_t op = in.Next();
    switch (op % 8) {
      case 0:
      case 1:
      case 2: {  // a paint: position, colour, up to 24 characters, maybe a line end
        const int row = in.In(1, kRows), col = in.In(1, kCols);
        const Colour colour{static_cast<uint8_t>(in.In(0, 31)), static_cast<uint8_t>(in.In(0, 7))};
        std::string text(static_cast<size_t>(in.In(0, 24)), ' ');
        for (char& ch : text) ch = static_cast<char>(in.Next());
        s.Locate(row, col);
        s.SetColour(colour);
        s.Print(text, op % 8 == 2);
        break;
      }
      case 3:  // one colour pair over a rectangle
      {
        const int row = in.In(1, kRows), col = in.In(1, kCols), height = in.In(1, kRows), width = in.In(1, kCols);
        const Colour colour{static_cast<uint8_t>(in.In(0, 31)), static_cast<uint8_t>(in.In(0, 7))};
        const uint8_t ch = in.Next();
        for (int r = row; r < row + height && r <= kRows; ++r) {
          const int n = std::min(width, kCols - col + 1);
          s.PrintAt(r, col, std::string(static_cast<size_t>(n), static_cast<char>(ch)), colour);
        }
        break;
      }
      case 4:  // a clear in a colour
        s.SetColour(in.In(0, 31), in.In(0, 7));
        s.Clear();
        break;
      case 5:  // the cursor
        s.Locate(in.In(1, kRows), in.In(1, kCols));
        s.ShowCursor(in.Next() % 2 == 0);
        s.SetCursorShape(in.In(0, 7), 7);
        break;
      case 6:
        term.Invalidate();
        break;
      case 7: {  // a new window size, mostly large enough
        const bool small = in.Next() % 4 == 0;
        term.Resize(small ? in.In(1, kRows) : in.In(kRows, 60), small ? in.In(1, kCols) : in.In(kCols, 200));
        break;
      }
    }
    if ((op & 0x80) || in.Done()) {
      ++frames;
      const std::string wrong = term.Frame(s);
      if (!wrong.empty()) fuzz::Fail("frame " + std::to_string(frames) + ":\n" + wrong);
    }
  }
  return 0;
}
