/*
 * Turns a matched card and phone field into display text, such as "DOE, JANE (work)".
 */
#include "callers/caller_names.h"

#include "cards/list_name.h"

namespace orvan::callers {

std::string CardName(const CardRecord& card) { return ListName(card); }

// Any place but kHome reads as work.
const char* PlaceWord(Place place) { return place == Place::kHome ? "home" : "work"; }

std::string MatchText(const CardRecord& card, Place place) {
  std::string name = CardName(card);
  return (name.empty() ? "(NO NAME)" : name) + " (" + PlaceWord(place) + ")";
}

}  // namespace orvan::callers
