/*
 * Joins a card's last and first shown values into one name and sets it behind the card's number.
 */
#include "cards/report_name.h"

#include "cards/shown_value.h"

namespace orvan {

std::string ReportedName(const CardRecord& card) {
  const std::string last = ShownValueUtf8(card, kLastName), first = ShownValueUtf8(card, kFirstName);
  // With one part empty the plain sum is the other alone, without a comma.
  return last.empty() || first.empty() ? last + first : last + ", " + first;
}

std::string ReportName(long n, const CardRecord& card) {
  const std::string name = ReportedName(card);
  return "card " + std::to_string(n) + " (" + (name.empty() ? "no name" : name) + ")";
}

}  // namespace orvan
