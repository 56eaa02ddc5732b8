#include "transfers/birthdays.h"

#include <vector>

#include "cards/shown_value.h"
#include "formats/birthday_calendar.h"
#include "text/cp437.h"
#include "text/text_format.h"
#include "transfers/birthday_list.h"
#include "transfers/card_source.h"

namespace orvan::transfers {

using namespace formats;

bool OnlyTakes(const CardRecord& card, const std::optional<std::string>& only) {
  if (!only) return true;
  return ShownValue(card, kCode) == TrimShownBlanks(Cp437FromUtf8(*only));
}

int ListBirthdays(const BirthdaysRequest& r, Report& report) {
  std::vector<CardRecord> cards;
  for (const CardRecord& card : CardsToExport(r.dir, report))
    if (OnlyTakes(card, r.only)) cards.push_back(card);
  const Ymd today = Today();
  const std::vector<BirthdayOf> birthdays = BirthdaysOfCards(cards, nullptr, today);
  const std::vector<UpcomingBirthday> soon = UpcomingBirthdays(birthdays, today, r.days);
  if (soon.empty()) {
    const std::string whose = r.only ? " of the look-up code \"" + *r.only + "\"" : std::string();
    report.Error(CardFilePath(r.dir) + ": no birthday" + whose + " today or in the next " + std::to_string(r.days) +
                 (r.days == 1 ? " day" : " days"));
    return 1;
  }
  report.Output(r.tsv ? UpcomingTsv(soon) : UpcomingText(soon));
  report.FinishOutput();
  return 0;
}

}  // namespace orvan::transfers
