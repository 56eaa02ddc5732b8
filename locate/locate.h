#pragma once
// L: the locate command, its criteria form and the scan over the cards.
#include <array>
#include <cstdint>
#include <string_view>

#include "cards/card_deck.h"
#include "cards/card_record.h"
#include "cards/card_table.h"
#include "ui/field_editor.h"

namespace orvan {

// The locate criteria, kept for the whole run.
struct SearchState {
  CardRecord SearchCriteria{};
  bool CriteriaCleared = false;
};

// The fields a search can name, in the order the search form visits them.
inline constexpr std::array<int, 7> SearchFields = {
    kLastName, kFirstName, kHomeCity, kHomeState, kWorkCity, kWorkState, kCode,
};

// One field: both sides upper-cased (a to z only) with trailing blanks
// removed, then equal byte for byte; an empty criterion matches anything.
// Leading blanks count, and a criterion is never a prefix match.
bool FieldMatches(std::string_view criterion, std::string_view value);

// A card matches when every search field matches.
bool CardMatches(const CardRecord& card, const CardRecord& criteria);

// Lets the user edit the search fields of `criteria` on the card form
// (TAB and ESC move on, round and round; ENTER ends). The first key after
// the form is shown, and after each round, is swallowed.
void SearchForm(FieldEditor& editor, CardRecord& criteria);

// Tests the cards after current_card up to card_count, then from card 1 up
// to current_card itself, and returns the first that matches, or 0. Each
// card is tested at most once.
int16_t ScanCards(const CardTable& cards, const CardRecord& criteria, int16_t current_card, int16_t card_count);

// Blanks the criteria on the first search of the run, runs the form on
// them and scans. Returns the matching card, or 0; CurrentCard is left to
// the caller.
int16_t SearchCard(FieldEditor& editor, SearchState& search, const CardTable& cards, int16_t current_card,
                   int16_t card_count);

// L: find the next card whose search fields equal the criteria the user
// types, wrapping round past the last card; the current card is tested last.
void LocateCommand(FieldEditor& editor, CardDeck& deck, SearchState& search);

}  // namespace orvan
