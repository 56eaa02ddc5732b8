#pragma once
// What makes two cards the same person, for an import that skips a card
// already there and for a sync that pairs a card met on both sides.
#include <string>

#include "cards/card_record.h"

namespace orvan::transfers {

// A card's key: its last name, first name and home phone; for a card with
// no name (a firm's number, a row of only a phone), every field. Two cards
// are the same card when their keys are equal.
struct Sameness {
  std::string key;
  const char* what;  // what the key holds, as a report says it
};

Sameness SamenessOf(const CardRecord& c);

}  // namespace orvan::transfers
