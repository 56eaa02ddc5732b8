#pragma once
// The birthdays a deck holds, for the birthdays verb and the calendar export.
#include <vector>

#include "cards/card_identity.h"
#include "cards/card_record.h"
#include "formats/birthday_calendar.h"

namespace orvan::transfers {

// The cards that hold a date a calendar can hold, in card order, named as
// the phone list names them ("(no name)" for a card without one); `ids`
// (where given, one per card) give the UIDs and REVs. The two-digit years
// go to the century that puts the birth before `today`.
std::vector<formats::BirthdayOf> BirthdaysOfCards(const std::vector<CardRecord>& cards, const std::vector<CardIdentity>* ids,
                                                  formats::Ymd today);

}  // namespace orvan::transfers
