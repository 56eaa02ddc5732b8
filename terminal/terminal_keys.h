#pragma once
// The ncurses side of the keyboard: which key codes mean which named key.
#include "terminal/key_decoder.h"

namespace orvan::terminal {

// Teaches ncurses the common sequences that the terminfo entry lacks, so
// that keys still arrive when TERM does not quite match the terminal.
void DefineMissingKeys();
// The named key for an ncurses key code (wget_wch returned KEY_CODE_YES).
NamedKey NamedKeyFor(int code);

}  // namespace orvan::terminal
