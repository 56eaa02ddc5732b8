/*
 * Decides whether a card meets the criteria: CardMatches puts each search field through
 * FieldMatches and stops at the first that fails.
 */
#include "locate/match_rule.h"

#include <string>

#include "text/text_format.h"

namespace orvan {

bool FieldMatches(std::string_view criterion, std::string_view value) {
  const std::string wanted = UpperAZ(TrimRight(criterion));
  return wanted.empty() || UpperAZ(TrimRight(value)) == wanted;
}

bool CardMatches(const CardRecord& card, const CardRecord& criteria) {
  for (int f : SearchFields)
    if (!FieldMatches(criteria.Text(f), card.Text(f))) return false;
  return true;
}

}  // namespace orvan
