// orvan: the card-file phone book, in the terminal it is started from.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devices/system_devices.h"
#include "files/files.h"
#include "files/io_error.h"
#include "shell/key_echo.h"
#include "shell/program.h"
#include "terminal/terminal_console.h"
#include "text/show_controls.h"

namespace {

constexpr const char* kUsage =
    "Usage: orvan [-C DIR | --dir DIR]\n"
    "       orvan --help | --version\n"
    "A card-file phone book for the terminal. It keeps its cards in DBASE-01.REC\n"
    "in the current folder, or in the existing folder DIR (with FILE-NUM.DAT,\n"
    "L-MARGIN.DAT and TEL-OPT.DAT).\n"
    "Environment: ORVAN_PRINTER (file or device for printing; unset: the lp spooler),\n"
    "ORVAN_PRINT_CHARSET=cp437|utf-8 (what is printed in; default UTF-8, cp437 to a device),\n"
    "ORVAN_COM1, ORVAN_COM2 (modem ports), ORVAN_DIALER (program given a tel: URI\n"
    "to place calls in place of the modem, e.g. xdg-open), ORVAN_SOUND=off (silence),\n"
    "ESCDELAY (milliseconds a lone ESC waits for a key sequence; 25 unless set).\n"
    "Keys: S at the start screen, then the letters of the menu bar on the card\n"
    "screen; ESC there saves every card and ends. The manual: man orvan.\n";

// One line on standard error. Its text may hold what came from outside (a
// folder's name, TERM, a file's contents): every control character in it is
// shown as plain characters, as orvan-cards shows them, never sent to the
// terminal to act.
void Tell(const std::string& line) { std::fprintf(stderr, "orvan: %s\n", orvan::ShowControls(line).c_str()); }

// A wrong command line: what is wrong, then the usage; status 2.
int UsageError(const std::string& what) {
  Tell(what);
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = ".";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("orvan %s\n", ORVAN_VERSION);
      return 0;
    }
    if (arg == "-C" || arg == "--dir") {
      if (i + 1 == argc) return UsageError("option '" + arg + "' needs a folder");
      dir = argv[++i];
    } else if (arg.rfind("--dir=", 0) == 0) {
      dir = arg.substr(6);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option '" + arg + "'");
    } else {
      return UsageError("unexpected argument '" + arg + "'");
    }
  }
  // The folder must be there already: a mistyped name never becomes a new,
  // empty card file.
  struct stat st;
  const bool found = ::stat(dir.c_str(), &st) == 0;
  if (!found || !S_ISDIR(st.st_mode)) {
    Tell(dir + ": " + (found ? "not a folder" : std::strerror(errno)));
    return 1;
  }
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fputs("orvan: needs a terminal on standard input and output\n", stderr);
    return 1;
  }
  orvan::IgnoreFileSizeSignal();
  try {
    orvan::Folder folder(dir);
    std::string printer_warning;
    auto printer = orvan::MakeSystemPrinter(&printer_warning);
    auto serial = orvan::MakeSystemSerialPorts();
    auto dialer = orvan::MakeSystemDialer();  // nullptr unless ORVAN_DIALER is set
    // ORVAN_KEYTEST=1: the hidden keyboard check instead of the program.
    const char* keytest = std::getenv("ORVAN_KEYTEST");
    const bool key_echo = keytest != nullptr && std::string(keytest) == "1";
    int status;
    std::string end_report;
    std::vector<std::string> identity_notes;
    std::vector<std::string> device_report;
    {
      auto console = orvan::TerminalConsole::Open();
      orvan::Program program(*console, folder, *printer, *serial);
      program.dialer = dialer.get();
      try {
        status = key_echo ? orvan::RunKeyEcho(*console) : program.Run();
      } catch (const orvan::TerminationRequest& t) {
        status = 128 + t.signal;
      }
      end_report = program.EndReport();
      device_report = program.trap.device_failures().Lines();
      identity_notes = program.file.TakeIdentityNotes();
    }  // the terminal is given back here, before any report
    if (!printer_warning.empty()) std::fprintf(stderr, "orvan: %s\n", printer_warning.c_str());
    // What the side file of the card identities needed (new UIDs, a failed
    // write); the cards themselves are safe either way.
    for (const std::string& note : identity_notes) Tell(note);
    // Whatever the end: the causes of the device boxes of the run, one line
    // each, and last, for an end without the save, what failed.
    for (const std::string& line : device_report) Tell(line);
    if (!end_report.empty()) Tell(end_report);
    return status;
  } catch (const std::exception& e) {
    Tell(e.what());
    return 1;
  }
}
