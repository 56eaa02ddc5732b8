#pragma once
// Writing one printed line to a descriptor.
#include <string_view>

namespace orvan {

// Writes `text` and CR LF in full (short writes and interruptions are
// continued). Returns 0, or the errno of the write that failed.
int WritePrinterLine(int fd, std::string_view text);

}  // namespace orvan
