#pragma once
#include "terminal/console.h"

namespace orvan {

// The alert for a wrong key, a failed search, an error and a confirmation:
// seven one-tick tones, 1260 and 1530 Hz in turn.
void Warble(Console& con);
// One tick of 850 Hz: a command mode or a prompt opens.
void Chirp(Console& con);
// The console's BEL beep: a refused editing key.
void Beep(Console& con);

}  // namespace orvan
