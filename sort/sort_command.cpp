// S: sort all cards by the field the user picks, then show card 1. The new
// order reaches the card file only with the exit rewrite.
#include <string>

#include "ui/pick_field.h"
#include "sort/sort_cards.h"
#include "ui/card_screen.h"
#include "ui/paint.h"
#include "ui/sounds.h"
#include "shell/commands.h"
#include "shell/program.h"

namespace orvan {

namespace {
using namespace colours;

const std::string kBlanks78(78, ' ');
const std::string kStarFrame = StarFrame(64);

const PaintStep kSortPrompt[] = {
    {3, 2, kNormal, kBlanks78},
    {3, 8, kBlink, kStarFrame},
    {3, 10, kNormal, "USE YOUR TAB KEY TO REACH THE FIELD TO SORT - THEN PRESS ENTER"},
    {1, 28, kBright, "ORVAN MODE:  SORT A FIELD"},
};
}  // namespace

void SortCommand(Program& p) {
  Paint(p.screen(), kSortPrompt);
  Chirp(p.con);
  const int16_t field = PickField(p.con);
  SortCards(p.Cards, field, p.CardCount);
  p.CurrentCard = 1;
  ClearMessageRow(p.screen());
  DrawSelectHelp(p.screen());
}

}  // namespace orvan
