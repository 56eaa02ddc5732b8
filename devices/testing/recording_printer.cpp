/*
 * Counts each line first and fails the listed ones before anything is appended, so a failed line
 * leaves no text.
 */
#include "devices/testing/recording_printer.h"

#include <algorithm>

#include "files/io_error.h"

namespace orvan {

void RecordingPrinter::PrintLine(std::string_view text) {
  ++lines_seen;
  if (std::find(failing_lines.begin(), failing_lines.end(), lines_seen) != failing_lines.end())
    throw IoError(err::kDeviceFault, "printer: device fault");
  output.append(text);
  output.append("\r\n");
}

}  // namespace orvan
