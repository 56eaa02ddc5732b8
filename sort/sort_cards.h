#pragma once
// S: orders the cards in use by one field, in place in the card table.
#include <cstdint>

#include "cards/card_deck.h"
#include "cards/card_table.h"
#include "terminal/console.h"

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

// The sort command: the user picks a field on the form, all cards are
// sorted by it and card 1 is shown. The new order reaches the card file
// only with the exit rewrite.
void SortCommand(Console& con, CardDeck& deck);

}  // namespace orvan
