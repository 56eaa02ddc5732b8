// Edited and added cards reach DBASE-01.REC at once, at their own record;
// the count in FILE-NUM.DAT and on the menu bar follows add and delete.
#include "edit/card_commands.h"

#include <algorithm>
#include <functional>
#include <string>

#include "form/card_editor.h"
#include "form/card_screen.h"
#include "text/text_format.h"
#include "ui/dialogue.h"
#include "ui/paint.h"
#include "ui/sounds.h"

namespace orvan {

using namespace colours;

namespace {

// Reads FILE-NUM.DAT, moves it by `step` (never below 0), writes it back and
// shows it in the menu bar. When the file cannot be read its number stays as
// it is: a count made up from nothing would be worse than one that lags.
void UpdateCount(const CardCommandTools& t, int step) {
  CardCounter counter;
  if (!t.trap.Step([&] { counter = ReadCardCounterFile(t.folder); })) return;
  const long n = std::max(0L, counter.value + step);
  t.trap.Step([&] { WriteCardCounter(t.folder, n, counter.text); });
  Paint(t.con.screen(), 24, 9, kBright, CountText(n));
}

void ShowTitle(Screen& s, std::string_view title) { Paint(s, 1, 27, kBright, title); }

// Edits the card in `slot` on the form and writes it to its record. A
// signal that ends the program while the card is still open
// (TerminationRequest) puts the card back as it was before the edit, and
// `take_back` undoes what the command did before it, so that the save at
// the end keeps nothing half typed.
void EditAndWrite(const CardCommandTools& t, int slot, std::string_view title,
                  const std::function<void()>& take_back = nullptr) {
  Screen& s = t.con.screen();
  DrawEditHelp(s);
  ShowTitle(s, title);
  Chirp(t.con);
  const CardRecord before = t.deck.Card(slot);
  try {
    EditCard(t.editor, t.deck.Card(slot));
  } catch (const TerminationRequest&) {
    t.deck.Card(slot) = before;
    if (take_back) take_back();
    throw;
  }
  t.trap.Step([&] { t.file.WriteCard(t.deck.Cards(), slot); });
  s.ShowCursor(false);
}

}  // namespace

void EditCommand(const CardCommandTools& t) {
  if (t.deck.CardCount() == 0) {
    // With no card in use the form shows a card the exit rewrite drops, so
    // an edit of it would be lost: refused like any wrong key.
    Warble(t.con);
    return;
  }
  EditAndWrite(t, t.deck.CurrentCard(), "ORVAN MODE:  EDITING A CARD");
  DrawSelectHelp(t.con.screen());
}

void AddCommand(const CardCommandTools& t) {
  Screen& s = t.con.screen();
  if (t.deck.Full()) {
    Warble(t.con);
    const std::string full_frame = StarFrame(46);
    const PaintStep notice[] = {
        {1, 17, kBlink, full_frame},
        {1, 19, kBright, "THE CARD FILE IS FULL - NO CARD CAN BE ADDED"},
    };
    Paint(s, notice);
    return;
  }
  const int16_t current = t.deck.CurrentCard();
  const int slot = t.deck.Add(t.file.RecordCount());
  // There is no way to cancel: the new card stays, blank if left untouched.
  // Only an end of the program while it is open takes it back.
  EditAndWrite(t, slot, "ORVAN MODE:  ADD A NEW CARD", [&] { t.deck.TakeBackAdd(current); });
  UpdateCount(t, +1);
  DrawSelectHelp(s);
}

void DeleteCommand(const CardCommandTools& t) {
  if (t.deck.CardCount() <= 0) {
    Warble(t.con);
    return;
  }
  Screen& s = t.con.screen();
  PaintRowPrompt(s, {8, "ARE YOU SURE THAT YOU WANT TO DELETE THIS CARD?   Y = YES   N = NO", "=", 27,
                     "ORVAN MODE: DELETING A CARD"});
  s.LineEnd();
  Warble(t.con);

  // Only Y and N answer; every other key is ignored without a sound.
  if (AwaitKey(t.con, "YN") == 'N') {
    ClearMessageRow(s);
    Paint(s, 3, 2, kNormal, std::string(78, ' '));
    DrawSelectHelp(s);
    return;
  }

  DrawSelectHelp(s);
  ClearMessageRow(s);
  const std::string deleted_frame = StarFrame(41);
  const PaintStep notice[] = {
      {1, 19, kBlink, deleted_frame},
      {1, 21, kBright, "THE PREVIOUS CARD HAS JUST BEEN DELETED"},
  };
  Paint(s, notice);
  Chirp(t.con);
  // No record is touched: the deletion reaches the file with the exit rewrite.
  t.deck.DeleteCurrent();
  UpdateCount(t, -1);
}

}  // namespace orvan
