/*
 * Lists the birthdays of the coming days: reads the cards, keeps those of the chosen codes, turns
 * them into birthdays and writes the ones in range as text or TSV.
 */
#include "transfers/birthdays.h"

#include <vector>

#include "formats/birthday_calendar.h"
#include "transfers/birthday_list.h"
#include "transfers/card_source.h"

namespace orvan::transfers {

using namespace formats;

int ListBirthdays(const BirthdaysRequest& r, Report& report) {
  std::vector<CardRecord> cards;
  for (const CardRecord& card : CardsToExport(r.dir, report))
    if (!r.only || r.only->Chooses(card)) cards.push_back(card);
  // Taken once, so that the birth years and the range are reckoned from the same day even when
  // midnight passes.
  const Ymd today = Today();
  const std::vector<BirthdayOf> birthdays = BirthdaysOfCards(cards, nullptr, today);
  const std::vector<UpcomingBirthday> soon = UpcomingBirthdays(birthdays, today, r.days);
  if (soon.empty()) {
    const std::string whose = r.only ? " of the look-up code \"" + r.only->text() + "\"" : std::string();
    report.Error(CardFilePath(r.dir) + ": no birthday" + whose + " today or in the next " + std::to_string(r.days) +
                 (r.days == 1 ? " day" : " days"));
    return 1;
  }
  report.Output(r.tsv ? UpcomingTsv(soon) : UpcomingText(soon));
  report.FinishOutput();
  return 0;
}

}  // namespace orvan::transfers
