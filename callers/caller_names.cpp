#include "callers/caller_names.h"

#include "paper/phone_list.h"

namespace orvan::callers {

std::string CardName(const CardRecord& card) { return paper::EntryOf(card).name; }

const char* PlaceWord(Place place) { return place == Place::kHome ? "home" : "work"; }

std::string MatchText(const CardRecord& card, Place place) {
  std::string name = CardName(card);
  return (name.empty() ? "(NO NAME)" : name) + " (" + PlaceWord(place) + ")";
}

}  // namespace orvan::callers
