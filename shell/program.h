#pragma once
// The program: its devices, the card deck and the state that lives for the
// whole run, from start-up through the browse loop to the end.
#include <cstdint>
#include <string>

#include "cards/card_deck.h"
#include "cards/card_file.h"
#include "devices/dialer.h"
#include "devices/printer.h"
#include "devices/serial.h"
#include "files/files.h"
#include "locate/locate.h"
#include "terminal/console.h"
#include "trap/error_trap.h"
#include "ui/field_editor.h"

namespace orvan {

class Program {
 public:
  Program(Console& console, const Folder& card_folder, Printer& the_printer, SerialPorts& ports)
      : con(console),
        folder(card_folder),
        printer(the_printer),
        serial(ports),
        file(card_folder),
        editor(console),
        trap(console) {}

  // Runs from start-up to the end and returns the exit status: 0 for an
  // orderly end, 1 for the error trap's fatal branch, 128 + n for signal n
  // (SIGHUP or SIGTERM) at the card screen's wait or inside a command, which
  // saves the cards first (a card still being edited as it was before).
  // A failure before the first command key (outside the card-table
  // allocation) is not trapped: it leaves as IoError; so does
  // TerminationRequest for another signal, or for one before the card
  // screen.
  int Run();
  // Why the program ended without saving, for a line on standard error once
  // the terminal is given back: the failure that took the error trap's
  // fatal branch or that stopped the save at a signal; empty otherwise.
  std::string EndReport() const;

  Console& con;
  const Folder& folder;
  Printer& printer;
  SerialPorts& serial;
  Dialer* dialer = nullptr;  // places the T command's calls in place of the modem when set

  CardFile file;
  CardDeck deck;
  FieldEditor editor;  // its insert mode holds for the whole run
  SearchState search;  // the locate criteria, kept for the run
  ErrorTrap trap;

 private:
  void StartUp();
  bool StartUpChoice();  // false: ESC, end the program
  void FirstPaint();
  [[noreturn]] void BrowseLoop();
  [[noreturn]] void EndAtRest(int signal);

  std::string unsaved_;  // why the save at a signal failed, or its counter
};

// Writes L-MARGIN.DAT (margin 5) and TEL-OPT.DAT (port 1, 2400, tone)
// where they are missing.
void InstallDefaultSettings(const Folder& folder);

// Runs the command for an upper-cased key of the browse loop; an unknown
// key warbles.
void DispatchCommand(Program& p, uint8_t key);

}  // namespace orvan
