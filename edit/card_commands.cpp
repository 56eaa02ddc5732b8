// E, A and D: edit the card on screen, add a card, delete the card on screen.
// Edited and added cards reach DBASE-01.REC at once, at their own record;
// the count in FILE-NUM.DAT and on the menu bar follows add and delete.
#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "ui/card_editor.h"
#include "text/text_format.h"
#include "ui/card_screen.h"
#include "ui/paint.h"
#include "ui/sounds.h"
#include "shell/commands.h"
#include "shell/program.h"

namespace orvan {

using namespace colours;

namespace {

// Reads FILE-NUM.DAT, moves it by `step` (never below 0), writes it back and
// shows it in the menu bar. When the file cannot be read its number stays as
// it is: a count made up from nothing would be worse than one that lags.
void UpdateCount(Program& p, int step) {
  long n = 0;
  if (!p.trap.Step([&] { n = ReadCardCounter(p.folder); })) return;
  n = std::max(0L, n + step);
  p.trap.Step([&] { WriteCardCounter(p.folder, n); });
  Paint(p.screen(), 24, 9, kBright, CountText(n));
}

// The record number for a card added into `slot`, asked before the slot
// joins the cards in use. Until a card is deleted
// the slot's own number is free. After a deletion a card that moved down
// may carry it, so the new card goes past the end of the file and past
// every record number in use.
int16_t NewRecordNumber(Program& p, int slot) {
  if (!p.CardDeleted) return static_cast<int16_t>(slot);
  int64_t last = p.file.RecordCount();
  for (int i = 1; i <= p.CardCount; ++i) last = std::max<int64_t>(last, p.Cards(i).RecNo());
  return static_cast<int16_t>(std::min<int64_t>(last + 1, 32767));
}

void ShowTitle(Program& p, std::string_view title) {
  Paint(p.screen(), 1, 27, kBright, title);
}

// Paints each step, every write ending its line.
void PaintLines(Screen& s, std::span<const PaintStep> steps) {
  for (const PaintStep& st : steps) {
    s.PrintAt(st.row, st.col, st.text, st.colour);
    s.LineEnd();
  }
}

void ClearQuestionRow(Screen& s) { Paint(s, 3, 2, kNormal, std::string(78, ' ')); }

}  // namespace

void EditCommand(Program& p) {
  if (p.CardCount == 0) {
    // With no card in use the form shows a card the exit rewrite drops, so
    // an edit of it would be lost: refused like any wrong key.
    Warble(p.con);
    return;
  }
  Screen& s = p.screen();
  DrawEditHelp(s);
  ShowTitle(p, "ORVAN MODE:  EDITING A CARD");
  Chirp(p.con);
  EditCard(p.con, p.InsertMode, p.Cards(p.CurrentCard));
  p.trap.Step([&] { p.file.WriteCard(p.Cards, p.CurrentCard); });
  s.ShowCursor(false);
  DrawSelectHelp(s);
}

void AddCommand(Program& p) {
  Screen& s = p.screen();
  if (p.CardCount >= p.Cards.Slots()) {
    // The table does not grow during a run.
    Warble(p.con);
    const std::string full_frame = StarFrame(46);
    const PaintStep notice[] = {
        {1, 17, kBlink, full_frame},
        {1, 19, kBright, "THE CARD FILE IS FULL - NO CARD CAN BE ADDED"},
    };
    Paint(s, notice);
    return;
  }
  const int slot = p.CardCount + 1;
  CardRecord card = CardRecord::Blank();
  card.SetRecNo(NewRecordNumber(p, slot));
  p.CurrentCard = static_cast<int16_t>(slot);
  p.CardCount = p.CurrentCard;
  p.Cards(slot) = card;

  DrawEditHelp(s);
  ShowTitle(p, "ORVAN MODE:  ADD A NEW CARD");
  Chirp(p.con);
  // There is no way to cancel: the new card stays, blank if left untouched.
  EditCard(p.con, p.InsertMode, p.Cards(slot));
  p.trap.Step([&] { p.file.WriteCard(p.Cards, slot); });
  s.ShowCursor(false);
  UpdateCount(p, +1);
  DrawSelectHelp(s);
}

void DeleteCommand(Program& p) {
  if (p.CardCount <= 0) {
    Warble(p.con);
    return;
  }
  Screen& s = p.screen();
  const std::string blanks(78, ' ');
  const std::string stars = StarFrame(68);
  const PaintStep question[] = {
      {3, 2, kNormal, blanks},
      {3, 6, kBlink, stars},
      {3, 8, kNormal, "ARE YOU SURE THAT YOU WANT TO DELETE THIS CARD?   Y = YES   N = NO"},
      {3, 60, kBright, "="},
      {3, 70, kBright, "="},
      {1, 27, kBright, "ORVAN MODE: DELETING A CARD"},
  };
  PaintLines(s, question);
  Warble(p.con);

  // Only Y and N answer; every other key is ignored without a sound.
  uint8_t answer = 0;
  while (answer != 'Y' && answer != 'N') {
    const Key k = p.con.WaitKey();
    if (k.extended) continue;
    answer = static_cast<uint8_t>(UpperAZ(std::string(1, static_cast<char>(k.code)))[0]);
  }
  if (answer == 'N') {
    ClearMessageRow(s);
    ClearQuestionRow(s);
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
  Chirp(p.con);
  // The cards behind move down one slot in order; the deleted card is
  // parked in the slot just past the cards in use. No record is touched.
  for (int i = p.CurrentCard; i < p.CardCount; ++i) std::swap(p.Cards(i), p.Cards(i + 1));
  p.CardCount = static_cast<int16_t>(p.CardCount - 1);
  p.CardDeleted = true;
  UpdateCount(p, -1);
}

}  // namespace orvan
