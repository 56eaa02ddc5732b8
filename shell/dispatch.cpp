#include "ui/card_screen.h"
#include "ui/sounds.h"
#include "shell/commands.h"
#include "ui/fixed_screens.h"
#include "shell/program.h"

namespace orvan {

namespace {

struct CommandEntry {
  uint8_t key;
  void (*run)(Program&);
};

constexpr CommandEntry CommandKeys[] = {
    {'E', EditCommand},   {'A', AddCommand},  {'D', DeleteCommand},    {'L', LocateCommand},
    {'S', SortCommand},   {'P', PrintCommand}, {'T', TelephoneCommand}, {27, ExitCommand},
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

void ExitCommand(Program& p) {
  const bool saved = p.trap.Step([&] { p.file.SaveAllCards(p.Cards, p.CardCount); });
  p.screen().ShowCursor(true);
  ShowFarewell(p.con);
  // A rewrite that failed with a device error ends like any exit, but the
  // exit status says that the cards were not saved.
  throw ProgramEnd{saved ? 0 : 1};
}

}  // namespace orvan
