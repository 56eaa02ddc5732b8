#pragma once
// The console in a real terminal, through ncursesw. The screen value shows
// in the terminal's top-left corner; it is sent when the program waits for a
// key, and only when it changed (ncurses sends only the cells that differ).
#include <cstdint>
#include <memory>
#include <optional>

#include "terminal/console.h"
#include "terminal/key_decoder.h"
#include "terminal/speaker.h"

namespace orvan {

// Thrown out of a key wait when SIGHUP, SIGTERM, SIGINT or SIGQUIT arrived:
// the program ends at once, unwinding (the card file's lock is released).
struct TerminationRequest {
  int signal;
};

class TerminalConsole : public Console {
 public:
  // Takes over the terminal; the destructor gives it back as it was.
  static std::unique_ptr<TerminalConsole> Open();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  Key WaitKey() override;
  void PlayTones(std::span<const Tone> tones) override;
  void Beep() override;

 private:
  TerminalConsole();
  // Reads what ncurses has without waiting; false when it had nothing.
  bool ReadPending();
  // Blocks until the terminal or a signal has something for us.
  void Block();
  void ThrowIfSignalled();
  // Shows the screen value if it changed (or after a resize).
  void Present();
  void PresentCursor();
  void ShowSizeNotice();

  KeyDecoder decoder_;
  Speaker speaker_;
  bool linux_console_ = false;
  bool colours16_ = false;  // bright colours as colours, not as bold
  bool use_pairs_ = false;
  std::optional<uint64_t> shown_version_;
  bool full_repaint_ = true;
  bool notice_shown_ = false;
  std::optional<CursorState> shown_cursor_;
  int shown_style_ = -1;  // the cursor-style parameter last sent
};

}  // namespace orvan
