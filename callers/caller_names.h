#pragma once
// A card as the answer to "who is calling" names it.
#include <string>

#include "callers/phone_match.h"
#include "cards/card_record.h"

namespace orvan::callers {

// The name as the phone list writes it ("SMITH, JOHN Q"), UTF-8; empty for
// a card without a name.
std::string CardName(const CardRecord& card);
// "home" or "work".
const char* PlaceWord(Place place);
// The name and the number that matched: "SMITH, JOHN Q (home)"; a card
// without a name is "(NO NAME)", as in the phone list.
std::string MatchText(const CardRecord& card, Place place);

}  // namespace orvan::callers
