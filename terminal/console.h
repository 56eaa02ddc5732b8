#pragma once
// What the program sees of its terminal: the screen value, the keyboard and
// the speaker. The terminal backend shows it in a real terminal; the headless
// console runs every screen in the tests.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "terminal/screen.h"

namespace orvan {

// One key press: an ordinary character (code page 437 byte, ESC = 27,
// Enter = 13, TAB = 9, Backspace = 8) or an extended key, which the keyboard
// reports as a zero character followed by its scan code.
struct Key {
  bool extended = false;
  uint8_t code = 0;  // the character, or the scan code of an extended key

  static constexpr Key Char(uint8_t c) { return Key{false, c}; }
  static constexpr Key Ext(uint8_t scan) { return Key{true, scan}; }
  bool IsChar(uint8_t c) const { return !extended && code == c; }
  friend bool operator==(Key, Key) = default;
};

// A paste, where the terminal marks what is pasted (bracketed paste), is
// this one key, whose scan code no screen acts on: every menu refuses it as a
// key it does not know, and never takes its text for command keys. An editor
// types the text instead (Console::TakePaste).
constexpr Key kPasteKey = Key::Ext(0xFE);

namespace keys {
constexpr uint8_t kEnter = 13, kTab = 9, kEsc = 27, kBackspace = 8;
// Scan codes of the extended keys.
constexpr uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kPgUp = 73, kPgDn = 81, kHome = 71, kEnd = 79,
                  kIns = 82, kDel = 83, kF1 = 59, kF10 = 68, kShiftTab = 15;
}  // namespace keys

// A tone of the speaker: frequency in hertz, duration in clock ticks of 1/18.2 s.
struct Tone {
  int hz = 0;
  int ticks = 0;
};

// Thrown out of a wait when a signal that ends the program arrived (SIGHUP,
// SIGTERM and the others whose default is to end it), or the terminal went
// away: the program ends at once, unwinding (the card file's lock is
// released).
struct TerminationRequest {
  int signal;
};

class Console {
 public:
  virtual ~Console() = default;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  // Blocks until a key arrives; the screen is shown first. Never busy-polls.
  virtual Key WaitKey() = 0;
  // Blocking read of one character without echo: an extended key arrives as
  // two reads, 0 and then its scan code.
  uint8_t ReadChar();
  // The text of the paste that WaitKey has just given as kPasteKey, as the
  // keys that type it into a field: each line break and tab a blank (line
  // breaks at its end dropped), the other control characters left out, a
  // character outside code page 437 the refused key. Empty after any other
  // key, and once taken.
  std::vector<Key> TakePaste();
  // Waits, with the screen shown, until `fd` is readable (true) or
  // `deadline` passes (false): the wait for a helper program. Keys typed
  // meanwhile are dropped, so that nothing acts that the user has not seen;
  // a signal that ends the program ends it as it ends a key wait
  // (TerminationRequest).
  virtual bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) = 0;

  // Plays tones in order; returns no later than their total duration.
  virtual void PlayTones(std::span<const Tone> tones) = 0;
  // The console's standard BEL beep.
  virtual void Beep() = 0;

  // Work that need not delay the screen: it runs once, at the next wait
  // for a key, after the screen is shown and before any key is read.
  void WhenShown(std::function<void()> task) { when_shown_ = std::move(task); }

 protected:
  // Runs the work given to WhenShown, if any (once).
  void RunWhenShown();

  Screen screen_;
  // The keys of the paste the last WaitKey gave, as they arrived.
  std::vector<Key> paste_;

 private:
  std::optional<uint8_t> pending_scan_;
  std::function<void()> when_shown_;
};

}  // namespace orvan
