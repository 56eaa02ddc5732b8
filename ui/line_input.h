#pragma once
// The line input of the margin and speed questions: typed characters echo
// at the cursor in the current colour, Backspace takes the last one back,
// ESC clears the entry, Enter ends it (and moves the cursor to the start of
// the next row). An entry of the wrong kind writes "Redo from start" at the
// start of the next row and is read again at the start of the row below.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/console.h"

namespace orvan {

// Reads one raw line; the entry never runs past column 80 of its row.
std::string ReadRawLine(Console& con);

// How an entry parses as an integer: empty reads as 0, a fraction is rounded
// (halves to even); letters, more than one number or a value outside 16 bits
// do not parse.
std::optional<int16_t> ParseIntegerEntry(std::string_view entry);
// How an entry parses as one text item: blanks at both ends dropped, a
// quoted entry taken without its quotes; a comma outside quotes, or text
// after the closing quote, does not parse.
std::optional<std::string> ParseItemEntry(std::string_view entry);

int16_t InputInteger(Console& con);
std::string InputItem(Console& con);

}  // namespace orvan
