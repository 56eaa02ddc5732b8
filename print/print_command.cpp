// P: the print menu for the card on screen, then the card screen again.
#include "print/print_menu.h"
#include "ui/card_screen.h"
#include "shell/commands.h"
#include "shell/program.h"

namespace orvan {

void PrintCommand(Program& p) {
  const CardRecord card = p.Cards(p.CurrentCard);  // the menu works on a copy
  PrintMenu(p, card);
  Screen& s = p.screen();
  DrawCardTemplate(s, true);
  ShowCard(s, p.Cards(p.CurrentCard));
  p.trap.Step([&] { DrawMenuBar(s, p.folder); });
}

}  // namespace orvan
