#pragma once
// Orders the cards in use by one field, in place in the card table.
#include <cstdint>

#include "cards/card_table.h"

namespace orvan {

// True when card a's key is strictly greater than card b's: text fields as
// their stored bytes over the full width, unsigned; date parts as signed
// 16-bit numbers.
bool KeyGreater(const CardRecord& a, const CardRecord& b, int field);

// A Shell sort with halving gaps: each gap is worked by exchange passes
// whose end moves down to the last exchange, until a pass exchanges nothing.
// Whole records are swapped where they lie, so RecNo travels with its card.
// Slots 1..card_count are reordered; slots above are untouched.
void SortCards(CardTable& cards, int16_t field, int16_t card_count);

}  // namespace orvan
