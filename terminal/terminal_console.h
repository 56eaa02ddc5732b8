#pragma once
// The console in a real terminal. The terminal is described by its terminfo
// entry; the screen value shows in its top-left corner, sent when the
// program waits for a key and only where it changed (ScreenWriter), in one
// write. Keys are read as they arrive, a burst at a time, and decoded by the
// KeyDecoder.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "terminal/console.h"
#include "terminal/display.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_writer.h"
#include "terminal/speaker.h"

namespace orvan {

class TerminalDescription;

// The terminal's capabilities for the screen writer, from its description,
// padded as a line of `line_speed` bits per second calls for (0: delays
// dropped); an empty `move` when it cannot address the cursor (no cup, or
// one that does not tell the corners of the screen apart).
TerminalCaps CapsFromTerminfo(const TerminalDescription& d, int line_speed = 0);

// What the console writes when it takes the terminal (the alternate screen,
// the keypad sending its keys) and what gives it back on every way out (the
// cursor to the start of the bottom line of `rows`, attributes, cursor and
// its shape, keypad, the main screen), padded as CapsFromTerminfo pads.
struct TerminalModes {
  std::string enter, leave;
};
TerminalModes ModesFromTerminfo(const TerminalDescription& d, int line_speed, int rows);

class TerminalConsole : public Console {
 public:
  // Takes over the terminal; the destructor gives it back as it was. Throws
  // std::runtime_error for a terminal it cannot drive (unknown TERM, or one
  // that cannot address the cursor).
  static std::unique_ptr<TerminalConsole> Open();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  Key WaitKey() override;
  bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) override;
  void PlayTones(std::span<const Tone> tones) override;
  void Beep() override;

 private:
  TerminalConsole(TerminalCaps caps, std::vector<KeySequence> sequences);
  // What ended a wait for input.
  enum class Woken { kNothing, kInput, kOther };
  // Waits up to `timeout_ms` (-1: for ever) for input, a signal, a resize
  // or, when it is not negative, `other_fd` to become readable. Input is
  // read and fed to the decoder.
  Woken WaitInput(int timeout_ms, int other_fd = -1);
  void ReadSize();
  void ThrowIfSignalled();
  // Shows the screen value where it changed (or the size notice).
  void Present();
  void Flush();

  KeyDecoder decoder_;
  Display display_;
  Speaker speaker_;
  std::string out_;
  int esc_delay_ms_ = 25;
  // The size the terminal library gives when the terminal tells none.
  int entry_rows_ = 0, entry_cols_ = 0;
};

}  // namespace orvan
