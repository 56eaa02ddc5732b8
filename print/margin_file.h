#pragma once
// L-MARGIN.DAT: the printer's left margin, one number line.
#include <cstdint>

#include "files/files.h"

namespace orvan {

inline constexpr const char* kMarginFileName = "L-MARGIN.DAT";

// Reads the first number of the file, blanks and line ends before it skipped.
// The value is not checked: text without a number reads as 0, and a value
// past 16 bits (however long the digits run) is held at -32768 or 32767.
// A missing file is error 53 and a file with nothing in it 62 (input past
// end), like any other file error.
int16_t ReadLeftMargin(const Folder& folder);
// Replaces the file with the margin's number line: 5 -> " 5 \r\n".
void WriteLeftMargin(const Folder& folder, int16_t margin);

}  // namespace orvan
