/*
 * Keeps the left margin in a small file of the given folder, as one number line that is read
 * leniently and written whole.
 */
#include "print/margin_file.h"

#include <string>

#include "files/folder_check.h"
#include "files/io_error.h"
#include "text/text_format.h"

namespace orvan {

int16_t ReadLeftMargin(const Folder& folder) {
  // One number line; a few kilobytes are more than any margin file holds.
  const std::string text = folder.ReadText(kMarginFileName, 4096);
  // Only blanks and line ends count as empty; ABC passes here and then reads as 0.
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos)
    throw IoError(err::kInputPastEnd, std::string(kMarginFileName) + ": read: input past end of file");
  return RoundHalfEvenClamped(ReadNumber(std::string_view(text).substr(start)));
}

void WriteLeftMargin(const Folder& folder, int16_t margin) { folder.WriteText(kMarginFileName, NumberLine(margin)); }

void InstallDefaultMargin(const Folder& folder) {
  // A margin file already there is kept, whatever it holds.
  if (!folder.Exists(kMarginFileName)) WriteLeftMargin(folder, kDefaultLeftMargin);
}

void CheckMarginFile(const Folder& folder) { CheckReplacedFile(folder, kMarginFileName); }

}  // namespace orvan
