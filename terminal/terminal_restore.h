#pragma once
// Giving the terminal back as it was, on every way out: the normal end, an
// exception, std::terminate, exit(), the termination signals (which only set
// a flag and wake the key wait: every signal whose default ends the process
// without a core) and the crash signals (those whose default dumps core:
// they write a prepared restore string, put the tty modes back and re-raise).
#include <string>

namespace orvan::terminal {

// Saves the tty modes of standard input and installs the handlers. Call
// before ncurses starts.
void TakeOver();
// What undoes the program's changes to the terminal: `screen_modes` the ones
// endwin also undoes (attributes, cursor, keypad, alternate screen), written
// only by the crash handlers; `extra` the others (cursor style, bell),
// written on every way out.
void SetRestoreStrings(const std::string& screen_modes, const std::string& extra);
// Chains a handler for SIGWINCH behind the one ncurses installed, so that a
// resize also wakes the key wait.
void WatchResize();

// The termination signal that arrived, or 0.
int PendingSignal();
// Readable when a signal arrived; drain it with ClearWake before waiting.
int WakeFd();
void ClearWake();

// Ends ncurses and restores the tty modes and the handlers. Safe to call
// more than once; later calls do nothing.
void GiveBack();

}  // namespace orvan::terminal
