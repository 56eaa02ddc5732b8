// T: the telephone screen for the current card, then the card screen again.
#include "ui/card_screen.h"
#include "shell/commands.h"
#include "shell/program.h"
#include "telephone/telephone_screen.h"

namespace orvan {

void TelephoneCommand(Program& p) {
  CardRecord work = p.Cards(p.CurrentCard);
  PrepareCall(TelephoneDevices{p.con, p.folder, p.serial, p.dialer}, p.trap, work);
  p.Cards(p.CurrentCard) = work;
  Screen& s = p.screen();
  DrawCardTemplate(s, true);
  ShowCard(s, p.Cards(p.CurrentCard));
  p.trap.Step([&] { DrawMenuBar(s, p.folder); });
}

}  // namespace orvan
