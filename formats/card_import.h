#pragma once
// Cards in: a vCard made into a card, with an account of everything that
// did not go in as it was.
#include "exchange/card_builder.h"
#include "exchange/vcard_reader.h"

namespace orvan::exchange {

ImportedCard VcardToCard(const VcardEntry& entry);

}  // namespace orvan::exchange
