#pragma once
// The description of the terminal the program runs in, named by $TERM: read
// from its compiled entry by the own reader (TerminalDescription::Find) or, where
// that finds none it can read, from the terminal library, so that the
// program drives every terminal the library knows. The screen size in it
// (lines, cols) is the one the library works out: the window size of the
// terminal on `fd`, overridden by $LINES and $COLUMNS, else the entry's,
// else 24 x 80.
#include <optional>

#include "terminal/terminal_description.h"

namespace orvan {

// nullopt for a terminal the program cannot use at all: no entry, one the
// library refuses (a generic or a hard-copy terminal), or an entry that is
// a FIFO or a device (which the library would block on).
std::optional<TerminalDescription> DescribeTerminal(int fd);

// The same from the terminal library alone (setupterm on `fd`; `term` null
// for $TERM). The library keeps the entry loaded.
std::optional<TerminalDescription> DescriptionFromLibrary(const char* term, int fd);

}  // namespace orvan
