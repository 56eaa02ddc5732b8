#include "shell/program.h"

#include "cards/folder_check.h"
#include "print/margin_file.h"
#include "telephone/modem_settings.h"
#include "text/text_format.h"
#include "ui/card_screen.h"
#include "ui/sounds.h"
#include "shell/commands.h"
#include "ui/fixed_screens.h"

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
  CheckProgramFiles(folder, {kMarginFileName, kModemSettingsFile});
  CardCount = static_cast<int16_t>(file.OpenCardFile());
  WriteCardCounter(folder, CardCount);
  trap.Arm();
  trap.Step([&] { Cards = AllocateCards(CardCount); });
  trap.Disarm();
  if (CardCount != 0) {
    file.LoadCards(Cards, CardCount);
  } else {
    file.SeedEmptyCardFile(Cards);
  }
  InstallDefaultSettings(folder);
}

void InstallDefaultSettings(const Folder& folder) {
  // Installed when missing, so that the print menu and the telephone screen
  // find their files; only those commands rewrite them afterwards.
  static constexpr std::pair<const char*, std::string_view> kDefaults[] = {
      {"L-MARGIN.DAT", " 5 \r\n"},
      {"TEL-OPT.DAT", "\"1\",\"2400\",\"ATDT\"\r\n"},
  };
  for (const auto& [name, bytes] : kDefaults)
    if (!folder.Exists(name)) folder.WriteText(name, bytes);
}

bool Program::StartUpChoice() {
  ShowSplash(con);
  for (;;) {
    Key k = con.WaitKey();
    if (!k.extended) {
      uint8_t c = static_cast<uint8_t>(UpperAZ(std::string(1, static_cast<char>(k.code)))[0]);
      if (c == 'S' || c == 'I') {
        ShowShareNotice(con);
        if (c == 'I') ShowInformation(con);
        return true;
      }
      if (c == keys::kEsc) {
        ShowFarewell(con);
        return false;
      }
    }
    Warble(con);
  }
}

void Program::FirstPaint() {
  DrawCardTemplate(screen(), true);
  DrawMenuBar(screen(), folder);
  CurrentCard = 1;
  ShowCard(screen(), Cards(CurrentCard));
}

// The cursor keys of the browse screen: the step each applies.
namespace {
struct CursorKey {
  uint8_t scan;
  enum { kStep, kLast, kFirst } kind;
  int step;
};
constexpr CursorKey kCursorKeys[] = {
    {keys::kUp, CursorKey::kStep, -1},   {keys::kDown, CursorKey::kStep, +1},
    {keys::kPgDn, CursorKey::kStep, -10}, {keys::kPgUp, CursorKey::kStep, +10},
    {keys::kEnd, CursorKey::kLast, 0},   {keys::kHome, CursorKey::kFirst, 0},
};
}  // namespace

int16_t BringIntoRange(int current, int card_count) {
  if (current < 1) current += card_count;
  if (current > card_count) current -= card_count;
  if (current <= 0) current = 1;
  // Moves the three steps leave out of range (PgUp with fewer than ten
  // cards, Down or PgUp with none) end on the last card, the end the move
  // was heading for; with no cards that is slot 1.
  if (current > card_count) current = card_count > 0 ? card_count : 1;
  return static_cast<int16_t>(current);
}

void Program::BrowseLoop() {
  for (;;) {
    if (on_browse_wait) on_browse_wait();
    Key k = con.WaitKey();
    ClearMessageRow(screen());
    if (!k.extended) {
      uint8_t c = static_cast<uint8_t>(UpperAZ(std::string(1, static_cast<char>(k.code)))[0]);
      // A failure that a command did not take as one of its own steps still
      // reaches the trap (armed by the dispatcher) and resumes here.
      trap.Step([&] { DispatchCommand(*this, c); });
    } else {
      const CursorKey* hit = nullptr;
      for (const CursorKey& ck : kCursorKeys)
        if (ck.scan == k.code) hit = &ck;
      if (!hit) {
        Warble(con);
      } else if (hit->kind == CursorKey::kStep) {
        CurrentCard = static_cast<int16_t>(CurrentCard + hit->step);
      } else {
        CurrentCard = hit->kind == CursorKey::kLast ? CardCount : 1;
      }
    }
    CurrentCard = BringIntoRange(CurrentCard, CardCount);
    ShowCard(screen(), Cards(CurrentCard));
  }
}

}  // namespace orvan
