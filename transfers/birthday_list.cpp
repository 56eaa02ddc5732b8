/*
 * Makes birthdays out of cards, in card order. BirthdayOfDate decides whether a card's date gives
 * one; the name, the code and any identity are filled in afterwards.
 */
#include "transfers/birthday_list.h"

#include <optional>

#include "cards/list_name.h"
#include "cards/shown_value.h"

namespace orvan::transfers {

using namespace formats;

std::vector<BirthdayOf> BirthdaysOfCards(const std::vector<CardRecord>& cards, const std::vector<CardIdentity>* ids,
                                         Ymd today) {
  std::vector<BirthdayOf> found;
  for (size_t n = 0; n < cards.size(); ++n) {
    const CardRecord& card = cards[n];
    std::optional<BirthdayOf> b = BirthdayOfDate(card.Date(kBirthMonth), card.Date(kBirthDay), card.Date(kBirthYear), today);
    if (!b) continue;
    b->name = ListName(card);
    if (b->name.empty()) b->name = "(no name)";
    b->code = ShownValueUtf8(card, kCode);
    // Identities are matched by position, so `ids` must be in the order of `cards`; a card past
    // its end gets none.
    if (ids && n < ids->size()) {
      b->uid = (*ids)[n].uid;
      b->rev = (*ids)[n].rev;
    }
    found.push_back(std::move(*b));
  }
  return found;
}

}  // namespace orvan::transfers
