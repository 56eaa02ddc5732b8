#pragma once
// The key sequences of the terminal in use: the ones its terminfo entry
// names, then the common sequences of xterm, the VT220 family and the Linux
// console, so that keys still arrive when TERM does not quite match the
// terminal.
#include <vector>

#include "terminal/key_decoder.h"
#include "terminal/terminal_description.h"

namespace orvan {

std::vector<KeySequence> KeySequences(const TerminalDescription& description);

}  // namespace orvan
