#pragma once
// Whose number is this: a caller's number, however written, against the
// home and work numbers of the cards. Two numbers are one when they name the
// same line: (617) 555-0142, 617.555.0142, +1 617 555 0142 and 16175550142
// are all 617-555-0142 in the US. A number on a card written without its
// area code (555-0142) is a local number of the area the card gives it, and
// matches a caller in that area only (see FindCaller).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_record.h"

namespace orvan::callers {

// Which of the card's numbers matched.
enum class Place { kHome, kWork };

struct CallerMatch {
  size_t card;  // position in the cards given
  Place place;
  bool exact;  // the number itself, not a local number on the card
};

struct CallerLookup {
  bool is_number = false;  // false: the caller's text is no phone number
  std::vector<CallerMatch> matches;
};

// The cards whose home or work number is `number` (UTF-8: as typed, as a
// softphone hands it over, "tel:+16175550142", or the user part of a
// "sip:" address), in the region `region` (an ISO 3166 code that
// RegionCode accepted) for numbers written without a country code. The
// exact matches come first, then the local ones, each in card order.
//
// A card's number that is the caller's without its area code matches where
// the area it belongs to is plain: the area code of the card's other
// number when that is a whole number of the same country, else the area
// that more than half of the cards' whole numbers of that country are in
// (the area the card file is kept in). A number is written whole with its
// country code, with the trunk prefix of its country ("030 12345678" in
// Germany), or in North America (where the 1 is left off) as a valid
// number: 555-0142 and a German "12345678" are local numbers. Only the two
// phone fields are looked at, never INFORMATION.
CallerLookup FindCaller(std::string_view number, const std::vector<CardRecord>& cards, const std::string& region);

// The region code for `text` (any case: "gb", "SE"), or nullopt when it
// names no region whose numbers are known.
std::optional<std::string> RegionCode(std::string_view text);

// The region of the locale's territory: the first of LC_ALL, LC_TELEPHONE
// and LANG whose value names one ("en_GB.UTF-8" -> "GB"), else "US".
// `variable` reads the environment (getenv).
std::string LocaleRegion(const std::function<const char*(const char*)>& variable);

}  // namespace orvan::callers
