// Placeholder until the ncurses backend lands.
#include "platform/terminal_console.h"

#include <stdexcept>

namespace orvan {
std::unique_ptr<TerminalConsole> TerminalConsole::Open() {
  throw std::runtime_error("terminal console not built yet");
}
TerminalConsole::~TerminalConsole() = default;
}  // namespace orvan
