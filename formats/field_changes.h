#pragma once
// What an update by identity changes in a card, field by field.
#include <string>
#include <vector>

#include "cards/card_record.h"

namespace orvan::formats {

// One line per field in which `to` differs from `from`:
// "HomePhone: "555-0100" becomes "555-0199"" (UTF-8).
std::vector<std::string> FieldChanges(const CardRecord& from, const CardRecord& to);

}  // namespace orvan::formats
