#pragma once
// Giving the terminal back as it was, on every way out: the normal end, an
// exception, std::terminate, exit(), the termination signals (which only set
// a flag and wake the key wait: every signal whose default ends the process
// without a core) and the crash signals (those whose default dumps core:
// they write a prepared restore string, put the tty modes back and re-raise).
// A stop from outside gives the terminal back the same way for as long as
// the program is stopped (SIGTSTP; a SIGSTOP cannot be caught, and the shell
// then puts its own modes back), and SIGCONT takes it over again: the
// program's tty modes and the strings that set the terminal up, then a
// repaint asked for through the wake pipe.
#include <cstddef>
#include <string_view>

namespace orvan {

// Saves the tty modes of standard input and installs the handlers. Call
// before the terminal's modes are changed.
void TakeOver();
// What undoes the program's changes to the terminal (attributes, cursor and
// its style, keypad, alternate screen, bell), written on every way out. It
// is kept in fixed storage (the crash handler reads no heap): at most
// kRestoreCapacity bytes: false when it does not fit, and only its start is
// kept.
inline constexpr size_t kRestoreCapacity = 1024;
bool SetRestoreString(std::string_view restore);
// The handlers of the rarely sent termination signals (SIGUSR1, SIGALRM, the
// real-time signals, ...), which TakeOver holds blocked: call once the first
// frame is written. One that came meanwhile is then taken.
void CatchLaterSignals();
// A resize wakes the key wait.
void WatchResize();
// Keeps the tty modes the program has set now, and what sets the terminal
// up (alternate screen, keypad, ...), for SIGCONT to set again.
void KeepProgramModes(std::string_view enter);
// True once after each SIGCONT: the screen must be painted anew.
bool TakeContinued();

// The termination signal that arrived, or 0.
int PendingSignal();
// Readable when a signal arrived; drain it with ClearWake before waiting.
int WakeFd();
void ClearWake();

// Writes the restore string and restores the tty modes and the handlers.
// Safe to call more than once; later calls do nothing.
void GiveBack();

}  // namespace orvan
