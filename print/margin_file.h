#pragma once
// L-MARGIN.DAT, the printer's left margin: one number line, " 5 " CR LF for
// margin 5. Installed at start-up when missing, read each time the print
// menu opens and rewritten by its R key alone.
#include <cstdint>

#include "files/files.h"

namespace orvan {

inline constexpr const char* kMarginFileName = "L-MARGIN.DAT";
inline constexpr int16_t kDefaultLeftMargin = 5;

// Reads the first number of the file, blanks and line ends before it skipped.
// The value is not checked: text without a number reads as 0, and a value
// past 16 bits (however long the digits run) is held at -32768 or 32767.
// A missing file is error 53 and a file with nothing in it 62 (input past
// end), like any other file error.
int16_t ReadLeftMargin(const Folder& folder);
// Replaces the file with the margin's number line: 5 -> " 5 \r\n".
void WriteLeftMargin(const Folder& folder, int16_t margin);

// Writes the default margin where the file is missing.
void InstallDefaultMargin(const Folder& folder);
// Refuses (IoError 75) a margin file that is a symbolic link, or a
// temporary L-MARGIN.DAT~ in the way that is not a regular file.
void CheckMarginFile(const Folder& folder);

}  // namespace orvan
