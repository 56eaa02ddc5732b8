#pragma once
// A hidden check of the keyboard in a real terminal (ORVAN_KEYTEST=1): shows
// each key as it arrives, touching no file, until Q is typed. Ins switches
// the cursor between a block and an underline, as the field editor does.
#include "terminal/console.h"

namespace orvan {

// Row 1 reads "KEY <n> <CHAR|EXT> <code>" after the n-th key.
int RunKeyEcho(Console& con);

}  // namespace orvan
