/*
 * Sorts the card table in place by one field and runs the sort command around it. SortCommand gets
 * the field from PickField, hands it to SortCards, which orders pairs with KeyGreater, and then
 * makes slot 1 current, since the old slot may now hold another card.
 */
#include "sort/sort_cards.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "form/card_screen.h"
#include "sort/field_picker.h"
#include "ui/dialogue.h"
#include "ui/sounds.h"

namespace orvan {

bool KeyGreater(const CardRecord& a, const CardRecord& b, int field) {
  const FieldLayout& f = LayoutOf(field);
  if (f.is_integer) return a.Date(field) > b.Date(field);
  // memcmp compares as unsigned char, so code page 437 letters sort last.
  return std::memcmp(a.bytes.data() + f.offset, b.bytes.data() + f.offset, static_cast<size_t>(f.width)) > 0;
}

void SortCards(CardTable& cards, int16_t field, int16_t card_count) {
  // With 0 or 1 cards the first gap is 0 and nothing runs.
  for (int gap = card_count / 2; gap > 0; gap /= 2) {
    int limit = card_count - gap;
    while (limit != 0) {
      int last_swap = 0;
      const int bound = limit;  // the pass runs to the bound it started with
      for (int i = 1; i <= bound; ++i) {
        CardRecord& a = cards(i);
        CardRecord& b = cards(i + gap);
        // The test must stay strict: exchanging equal keys would set last_swap on every pass, and
        // the loop would never end.
        if (KeyGreater(a, b, field)) {
          std::swap_ranges(a.bytes.begin(), a.bytes.end(), b.bytes.begin());
          last_swap = i;
        }
      }
      // Pairs beyond the last exchange are already in order, so the next pass can stop there.
      limit = last_swap;
    }
  }
}

namespace {
constexpr RowPrompt kSortPrompt{10, "USE YOUR TAB KEY TO REACH THE FIELD TO SORT - THEN PRESS ENTER", "", 28,
                                "ORVAN MODE:  SORT A FIELD"};
}  // namespace

void SortCommand(Console& con, CardDeck& deck) {
  PaintRowPrompt(con.screen(), kSortPrompt);
  Chirp(con);
  const int16_t field = PickField(con);
  SortCards(deck.Cards(), field, deck.CardCount());
  deck.SetCurrentCard(1);
  ClearMessageRow(con.screen());
  DrawSelectHelp(con.screen());
}

}  // namespace orvan
