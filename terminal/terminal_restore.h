#pragma once
// Giving the terminal back as it was, on every way out: the normal end, an
// exception, std::terminate, exit(), the termination signals (which only set
// a flag and wake the key wait: every signal whose default ends the process
// without a core) and the crash signals (those whose default dumps core:
// they write a prepared restore string, put the tty modes back and re-raise).
#include <cstddef>
#include <string_view>

namespace orvan::terminal {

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
// A resize wakes the key wait.
void WatchResize();

// The termination signal that arrived, or 0.
int PendingSignal();
// Readable when a signal arrived; drain it with ClearWake before waiting.
int WakeFd();
void ClearWake();

// Writes the restore string and restores the tty modes and the handlers.
// Safe to call more than once; later calls do nothing.
void GiveBack();

}  // namespace orvan::terminal
