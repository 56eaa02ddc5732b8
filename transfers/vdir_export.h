#pragma once
// export --vdir: every card as a file of its own in a vdir.
#include <string>
#include <vector>

#include "cards/card_identity.h"
#include "cards/card_record.h"
#include "transfers/report.h"

namespace orvan::transfers {

// Writes the cards (with their identities) into the folder `path` (made
// with its parents when missing), each file in one step; a card whose file
// says it already is left untouched. Returns the number of files written.
long ExportToVdir(const std::string& path, const std::vector<CardRecord>& cards, const std::vector<CardIdentity>& ids,
                  Report& report);

}  // namespace orvan::transfers
