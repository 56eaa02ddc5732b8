#pragma once
// A card's identity in its vCard: PRODID (this program), UID (the card's
// for good) and REV (the time of its last change), right after VERSION.
#include <string>
#include <vector>

#include "cards/card_identity.h"
#include "cards/card_record.h"

namespace orvan::exchange {

// "-//orvan//orvan-cards 1.0.0//EN"
std::string ProdId();

// The card as CardToVcard writes it, with its identity.
std::string IdentifiedVcard(const CardRecord& card, const CardIdentity& id, std::vector<std::string>& notes);

}  // namespace orvan::exchange
