/*
 * Turns key presses into menu choices and paints the prompts that offer them. ChooseKey and
 * AwaitKey share one wait loop and differ only in whether a wrong key is heard.
 */
#include "ui/dialogue.h"

#include "ui/paint.h"
#include "ui/sounds.h"

namespace orvan {

using namespace colours;

uint8_t UpperKey(Key k) {
  if (k.extended) return 0;
  return k.code >= 'a' && k.code <= 'z' ? static_cast<uint8_t>(k.code - 'a' + 'A') : k.code;
}

namespace {

uint8_t WaitForChoice(Console& con, std::string_view choices, bool warble) {
  for (;;) {
    const Key k = con.WaitKey();
    const uint8_t c = UpperKey(k);
    // Letters arrive here as capitals, so a lower-case letter in `choices` would never match. The
    // test for 0 keeps extended keys from counting as a choice.
    if (c != 0 && choices.find(static_cast<char>(c)) != std::string_view::npos) return c;
    // A paste is refused aloud even where other keys pass unheard.
    if (warble || k == kPasteKey) Warble(con);
  }
}

}  // namespace

uint8_t ChooseKey(Console& con, std::string_view choices) { return WaitForChoice(con, choices, true); }

uint8_t AwaitKey(Console& con, std::string_view choices) { return WaitForChoice(con, choices, false); }

void PaintRowPrompt(Screen& s, const RowPrompt& p) {
  Paint(s, 3, 2, kNormal, std::string(78, ' '));
  // The frame starts two columns left of the text and is painted first, so the text goes on top of
  // it.
  Paint(s, 3, p.col - 2, kBlink, StarFrame(static_cast<int>(p.text.size()) + 2));
  Paint(s, 3, p.col, kNormal, p.text);
  // Matching is by character, not position: with bright "YN", the text "YES OR NO (Y/N)" lights
  // offsets 0, 7, 11 and 13.
  for (size_t i = 0; i < p.text.size(); ++i)
    if (p.bright.find(p.text[i]) != std::string_view::npos)
      Paint(s, 3, p.col + static_cast<int>(i), kBright, p.text.substr(i, 1));
  if (!p.title.empty()) Paint(s, 1, p.title_col, kBright, p.title);
}

void PaintMenuLines(Screen& s, std::span<const MenuLine> lines, Colour text, Colour key) {
  // Both paints start at the same column, so `key` must equal the beginning of `text`.
  for (const MenuLine& m : lines) {
    Paint(s, m.row, m.col, text, m.text);
    Paint(s, m.row, m.col, key, m.key);
  }
}

}  // namespace orvan
