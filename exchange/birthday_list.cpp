/*
 * Collects the birthdays of a card list in card order, passing over the cards for which
 * BirthdayOfDate gives no value.
 */
#include "exchange/birthday_list.h"

#include <optional>

#include "paper/phone_list.h"
#include "text/cp437.h"
#include "text/text_format.h"

namespace orvan::exchange {

std::vector<BirthdayOf> BirthdaysOfCards(const std::vector<CardRecord>& cards, const std::vector<CardIdentity>* ids,
                                         Ymd today) {
  std::vector<BirthdayOf> found;
  for (size_t n = 0; n < cards.size(); ++n) {
    const CardRecord& card = cards[n];
    std::optional<BirthdayOf> b = BirthdayOfDate(card.Date(kBirthMonth), card.Date(kBirthDay), card.Date(kBirthYear), today);
    if (!b) continue;
    b->name = paper::EntryOf(card).name;
    if (b->name.empty()) b->name = "(no name)";
    b->code = Cp437ToUtf8(TrimShownBlanks(card.Text(kCode)));
    // Identities are matched to cards by position; without a list, or past the end of a shorter
    // one, uid and rev stay as BirthdayOfDate left them.
    if (ids && n < ids->size()) {
      b->uid = (*ids)[n].uid;
      b->rev = (*ids)[n].rev;
    }
    found.push_back(std::move(*b));
  }
  return found;
}

}  // namespace orvan::exchange
