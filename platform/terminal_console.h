#pragma once
// The console in a real terminal, through ncursesw.
#include <memory>

#include "platform/console.h"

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
};

}  // namespace orvan
