#pragma once
// What makes a card match the locate criteria.
#include <array>
#include <string_view>

#include "cards/card_record.h"

namespace orvan {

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

}  // namespace orvan
