#pragma once
// Hands a finished document to the print system: one run of `lp` (CUPS,
// Debian's cups-client), started directly without a shell, with the
// document on its standard input. Without a destination lp prints on LPDEST,
// PRINTER or the user's default printer.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace orvan::paper {

struct PrintJob {
  std::string destination;           // lp -d; empty: lp's own default
  std::string title;                 // lp -t
  std::vector<std::string> options;  // each one lp -o
};

// Whether `name` can be given to lp -d: printable, no blanks, not an option.
bool IsPrinterName(std::string_view name);

// Runs lp and waits for it, at most `limit`. Throws PaperError when lp
// cannot be started, does not end in time (it is then stopped) or ends with
// a failure; the report carries what lp wrote.
void SendToPrintSystem(std::string_view document, const PrintJob& job,
                       std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace orvan::paper
