#pragma once
// The four full-screen pictures around a run: the splash screen with the
// start-up prompt, the shareware notice, the information screen and the
// farewell screen.
#include "terminal/console.h"

namespace orvan {

// The computer picture with the maker's banner, a key, then the product
// panel and the start-up prompt; returns with the prompt on screen.
void ShowSplash(Console& con);
void ShowShareNotice(Console& con);
void ShowInformation(Console& con);
// The computer picture with "T H E   E N D", a key, then a clear screen
// with the cursor on.
void ShowFarewell(Console& con);

}  // namespace orvan
