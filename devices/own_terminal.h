#pragma once
// The program's own terminal among the devices the user names for the modem
// and the printer: writing there would put modem commands or label text on
// the screen and change the terminal's own settings.
#include <sys/stat.h>

#include <string>

namespace orvan {

// True when `st` is a character device that is the program's terminal:
// /dev/tty itself, the controlling terminal, or the terminal on standard
// input, output or error (on a Linux virtual console also /dev/tty0 and
// /dev/console, which reach the console shown).
bool IsOwnTerminal(const struct stat& st);
// The same for a path (followed to the device); false when it is not there.
bool NamesOwnTerminal(const std::string& path);

}  // namespace orvan
