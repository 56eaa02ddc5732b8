// The command keys of the card screen and the exit.
#include "edit/card_commands.h"
#include "locate/locate.h"
#include "print/print_menu.h"
#include "shell/program.h"
#include "sort/sort_cards.h"
#include "telephone/telephone_screen.h"
#include "trap/program_end.h"
#include "ui/fixed_screens.h"
#include "ui/sounds.h"

namespace orvan {

namespace {

CardCommandTools CardTools(Program& p) { return {p.con, p.deck, p.file, p.folder, p.trap, p.editor}; }

// ESC: save all cards and end.
void ExitCommand(Program& p) {
  const bool saved = p.trap.Step([&] { p.file.SaveAllCards(p.deck.Cards(), p.deck.CardCount()); });
  p.con.screen().ShowCursor(true);
  try {
    ShowFarewell(p.con);
  } catch (const TerminationRequest& t) {
    // The cards are saved (or their save failed) already: a signal at the
    // farewell only ends the wait.
    throw ProgramEnd{saved ? 128 + t.signal : 1};
  }
  // A rewrite that failed with a device error ends like any exit, but the
  // exit status says that the cards were not saved.
  throw ProgramEnd{saved ? 0 : 1};
}

struct CommandEntry {
  uint8_t key;
  void (*run)(Program&);
};

constexpr CommandEntry CommandKeys[] = {
    {'E', [](Program& p) { EditCommand(CardTools(p)); }},
    {'A', [](Program& p) { AddCommand(CardTools(p)); }},
    {'D', [](Program& p) { DeleteCommand(CardTools(p)); }},
    {'L', [](Program& p) { LocateCommand(p.editor, p.deck, p.search); }},
    {'S', [](Program& p) { SortCommand(p.con, p.deck); }},
    {'P',
     [](Program& p) {
       PrintCommand({p.con, p.folder, p.printer, p.trap}, p.deck);
     }},
    {'T',
     [](Program& p) {
       TelephoneCommand({p.con, p.folder, p.serial, p.dialer}, p.trap, p.deck);
     }},
    {27, ExitCommand},
};

}  // namespace

void DispatchCommand(Program& p, uint8_t key) {
  p.trap.Arm();  // armed from the first command key for the rest of the run
  for (const CommandEntry& c : CommandKeys) {
    if (c.key == key) {
      c.run(p);
      return;
    }
  }
  Warble(p.con);
}

}  // namespace orvan
