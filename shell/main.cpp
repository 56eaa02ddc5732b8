// orvan: the card-file phone book, in the terminal it is started from.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/files.h"
#include "files/io_error.h"
#include "devices/system_devices.h"
#include "terminal/terminal_console.h"
#include "shell/key_echo.h"
#include "shell/program.h"

namespace {

constexpr const char* kUsage =
    "Usage: orvan [--help | --version]\n"
    "A card-file phone book for the terminal. It keeps its cards in DBASE-01.REC\n"
    "in the current folder (with FILE-NUM.DAT, L-MARGIN.DAT and TEL-OPT.DAT).\n"
    "Environment: ORVAN_PRINTER (file or device for printing; unset: the lp spooler),\n"
    "ORVAN_COM1, ORVAN_COM2 (modem ports), ORVAN_DIALER (program given a tel: URI\n"
    "to place calls in place of the modem, e.g. xdg-open), ORVAN_SOUND=off (silence),\n"
    "ESCDELAY (milliseconds a lone ESC waits for a key sequence; 25 unless set).\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::string arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && arg == "--version") {
      std::printf("orvan %s\n", ORVAN_VERSION);
      return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fputs("orvan: needs a terminal on standard input and output\n", stderr);
    return 1;
  }
  orvan::IgnoreFileSizeSignal();
  try {
    orvan::Folder folder(".");
    auto printer = orvan::MakeSystemPrinter();
    auto serial = orvan::MakeSystemSerialPorts();
    auto dialer = orvan::MakeSystemDialer();  // nullptr unless ORVAN_DIALER is set
    // ORVAN_KEYTEST=1: the hidden keyboard check instead of the program.
    const char* keytest = std::getenv("ORVAN_KEYTEST");
    const bool key_echo = keytest != nullptr && std::string(keytest) == "1";
    int status;
    std::string fatal_report;
    {
      auto console = orvan::TerminalConsole::Open();
      orvan::Program program(*console, folder, *printer, *serial);
      program.dialer = dialer.get();
      try {
        status = key_echo ? orvan::RunKeyEcho(*console) : program.Run();
        fatal_report = program.trap.fatal_report();
      } catch (const orvan::TerminationRequest& t) {
        status = 128 + t.signal;
      }
    }  // the terminal is given back here, before any report
    // An end through the error trap's fatal branch says what failed.
    if (!fatal_report.empty()) std::fprintf(stderr, "orvan: %s\n", fatal_report.c_str());
    return status;
  } catch (const orvan::IoError& e) {
    std::fprintf(stderr, "orvan: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvan: %s\n", e.what());
    return 1;
  }
}
