// L: find the next card whose search fields equal the criteria the user
// types, wrapping round past the last card; the current card is tested last.
#include <string>

#include "locate/search_card.h"
#include "ui/card_screen.h"
#include "ui/paint.h"
#include "ui/sounds.h"
#include "shell/commands.h"
#include "shell/program.h"

namespace orvan {

namespace {
using namespace colours;

const std::string kBlanks78(78, ' ');
const std::string kPromptFrame = StarFrame(66);
const std::string kMissFrame = StarFrame(24);

const PaintStep kLocatePrompt[] = {
    {3, 2, kNormal, kBlanks78},
    {3, 7, kBlink, kPromptFrame},
    {3, 9, kNormal, "USE TAB TO REACH SEARCH FIELD - THEN ENTER EXACT INFO FOR SEARCH"},
    {1, 27, kBright, "ORVAN MODE: LOCATING A CARD"},
};

const PaintStep kNoMatch[] = {
    {1, 28, kBlink, kMissFrame},
    {1, 30, kBright, "CAN NOT LOCATE A MATCH"},
};
}  // namespace

void LocateCommand(Program& p) {
  Screen& s = p.screen();
  Paint(s, kLocatePrompt);
  Chirp(p.con);
  const int16_t found = SearchCard(p, p.CurrentCard, p.CardCount);
  if (found != 0) {
    p.CurrentCard = found;
    ClearMessageRow(s);
  } else {
    Beep(p.con);
    ClearMessageRow(s);
    Paint(s, kNoMatch);
    Warble(p.con);
  }
  s.ShowCursor(false);
  DrawSelectHelp(s);
}

}  // namespace orvan
