#pragma once
// The dialogue kit every screen is built from: waiting for one of a few
// keys, the row-3 prompt with its blinking star frame, and menu lines with
// their bright key letters.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "terminal/console.h"

namespace orvan {

// The character of an ordinary key with a to z upper-cased; 0 for an
// extended key.
uint8_t UpperKey(Key k);

// Waits until one of `choices` is typed (letters given upper-case match in
// either case) and returns it upper-cased. Every other key warbles.
uint8_t ChooseKey(Console& con, std::string_view choices);
// The same, but every other key is passed over without a sound (a paste
// still warbles: the user hears that it did nothing).
uint8_t AwaitKey(Console& con, std::string_view choices);

// ChooseKey over a table whose entries have a `key` member: returns the
// entry of the key typed.
template <class Entry>
const Entry& ChooseEntry(Console& con, std::span<const Entry> entries) {
  std::string choices;
  for (const Entry& e : entries) choices += static_cast<char>(e.key);
  const uint8_t key = ChooseKey(con, choices);
  for (const Entry& e : entries)
    if (e.key == key) return e;
  return entries.front();  // not reached: ChooseKey returns one of the keys
}

// A prompt on row 3: the row blanked from column 2 to 79, the text at
// `col` between two blinking stars two columns out on either side, every
// character of the text found in `bright` painted bright, then the mode
// title on row 1 (none when empty).
struct RowPrompt {
  int col;
  std::string_view text;
  std::string_view bright = {};
  int title_col = 0;
  std::string_view title = {};
};
void PaintRowPrompt(Screen& s, const RowPrompt& prompt);

// One line of a menu: its text, then its key part painted again over the
// start of it in the key colour.
struct MenuLine {
  int row;
  int col;
  std::string_view text;
  std::string_view key;
};
void PaintMenuLines(Screen& s, std::span<const MenuLine> lines, Colour text, Colour key);

}  // namespace orvan
