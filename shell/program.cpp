#include "shell/program.h"

#include <signal.h>

#include <utility>

#include "devices/modem_settings.h"
#include "form/card_screen.h"
#include "print/margin_file.h"
#include "trap/program_end.h"
#include "ui/dialogue.h"
#include "ui/fixed_screens.h"
#include "ui/sounds.h"

namespace orvan {

int Program::Run() {
  try {
    StartUp();
    if (!StartUpChoice()) return 0;
    FirstPaint();
    BrowseLoop();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
}

void Program::StartUp() {
  CheckCardFiles(folder);
  CheckMarginFile(folder);
  CheckModemSettingsFile(folder);
  const int count = file.OpenCardFile();
  WriteCardCounter(folder, count);
  CardTable cards;
  trap.Arm();
  trap.Step([&] { cards = AllocateCards(count); });
  trap.Disarm();
  if (count != 0) {
    // The identities of the cards wait until the first screen is shown:
    // they serve no screen before the first key.
    file.LoadCards(cards, count, CardFile::Identities::kWhenNeeded);
    con.WhenShown([this] { file.FindIdentities(); });
  } else {
    file.SeedEmptyCardFile(cards);
  }
  deck = CardDeck(std::move(cards), count);
  InstallDefaultSettings(folder);
}

void InstallDefaultSettings(const Folder& folder) {
  // Installed when missing, so that the print menu and the telephone screen
  // find their files; only those commands rewrite them afterwards.
  InstallDefaultMargin(folder);
  InstallDefaultModemSettings(folder);
}

bool Program::StartUpChoice() {
  ShowSplash(con);
  const uint8_t choice = ChooseKey(con, "SI\x1b");
  if (choice == keys::kEsc) {
    ShowFarewell(con);
    return false;
  }
  ShowShareNotice(con);
  if (choice == 'I') ShowInformation(con);
  return true;
}

void Program::FirstPaint() {
  Screen& s = con.screen();
  DrawCardTemplate(s, true);
  DrawMenuBar(s, ReadCardCounter(folder));
  deck.MoveToFirst();
  ShowCard(s, deck.Current());
}

// The cursor keys of the browse screen: the step each applies.
namespace {
struct CursorKey {
  uint8_t scan;
  enum { kStep, kLast, kFirst } kind;
  int step;
};
constexpr CursorKey kCursorKeys[] = {
    {keys::kUp, CursorKey::kStep, -1},    {keys::kDown, CursorKey::kStep, +1}, {keys::kPgDn, CursorKey::kStep, -10},
    {keys::kPgUp, CursorKey::kStep, +10}, {keys::kEnd, CursorKey::kLast, 0},   {keys::kHome, CursorKey::kFirst, 0},
};
}  // namespace

void Program::BrowseLoop() {
  for (;;) {
    Key k;
    try {
      k = con.WaitKey();
    } catch (const TerminationRequest& t) {
      EndAtRest(t.signal);
    }
    ClearMessageRow(con.screen());
    if (!k.extended) {
      // A failure that a command did not take as one of its own steps still
      // reaches the trap (armed by the dispatcher) and resumes here.
      try {
        trap.Step([&] { DispatchCommand(*this, UpperKey(k)); });
      } catch (const TerminationRequest& t) {
        EndAtRest(t.signal);  // the command left the cards as at this wait
      }
    } else {
      const CursorKey* hit = nullptr;
      for (const CursorKey& ck : kCursorKeys)
        if (ck.scan == k.code) hit = &ck;
      if (!hit) {
        Warble(con);
      } else if (hit->kind == CursorKey::kStep) {
        deck.MoveBy(hit->step);
      } else if (hit->kind == CursorKey::kLast) {
        deck.MoveToLast();
      } else {
        deck.MoveToFirst();
      }
    }
    deck.BringIntoRange();
    ShowCard(con.screen(), deck.Current());
  }
}

// The terminal's window closed (SIGHUP), or the system asks the program to
// end (SIGTERM), while the card screen or a command waits for a key:
// everything is saved as the ESC command saves it, and the program ends with
// 128 + the signal. A command that is open leaves the cards as they were at
// the card screen's last wait (an edit still open is put back), so the
// deletions and the sort of the run are kept, and nothing half typed. No
// screen is shown: nobody may be left to see it. Any other signal ends the
// program at once, as it stands.
void Program::EndAtRest(int signal) {
  if (signal != SIGHUP && signal != SIGTERM) throw TerminationRequest{signal};
  try {
    file.SaveAllCards(deck.Cards(), deck.CardCount());
  } catch (const IoError& e) {
    unsaved_ = e.what();
    throw ProgramEnd{1};
  }
  // The counter says what the card file now holds, also where a command's
  // update of it was cut short.
  try {
    const CardCounter counter = ReadCardCounterFile(folder);
    if (counter.value != deck.CardCount()) WriteCardCounter(folder, deck.CardCount(), counter.text);
  } catch (const IoError&) {
    try {
      WriteCardCounter(folder, deck.CardCount());
    } catch (const IoError& e) {
      unsaved_ = e.what();
    }
  }
  throw ProgramEnd{128 + signal};
}

std::string Program::EndReport() const { return unsaved_.empty() ? trap.fatal_report() : unsaved_; }

}  // namespace orvan
