#pragma once
// Cards in: a vCard made into a card, with an account of everything that
// did not go in as it was.
#include "formats/card_builder.h"
#include "formats/vcard_reader.h"

namespace orvan::formats {

ImportedCard VcardToCard(const VcardEntry& entry);

}  // namespace orvan::formats
