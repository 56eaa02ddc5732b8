#pragma once
// How a report names a card: "card 3 (Smith, John)", or "card 3 (no name)"
// for a card with neither a last nor a first name. Every note of orvan-cards
// on a card, and the notes of the card identities, begin with it.
#include <string>

#include "cards/card_record.h"

namespace orvan {

// "Smith, John", "Smith", "John" (UTF-8, the shown values); "" for neither.
std::string ReportedName(const CardRecord& card);
// `n`: the card's place (from 1) in the file or input the report is about.
std::string ReportName(long n, const CardRecord& card);

}  // namespace orvan
