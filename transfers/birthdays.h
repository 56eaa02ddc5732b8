#pragma once
// orvan-cards birthdays: who has a birthday from today to some days ahead.
#include <optional>
#include <string>

#include "cards/card_record.h"
#include "transfers/report.h"

namespace orvan::transfers {

struct BirthdaysRequest {
  std::string dir = ".";            // the folder of the card file
  int days = 30;                    // how far ahead, today included
  std::optional<std::string> only;  // a look-up code (UTF-8), or every card
  bool tsv = false;                 // lines for scripts instead of for people
};

// True when --only `only` takes the card: its look-up code, as shown, is
// the code given (exactly, capitals too); every card without --only.
bool OnlyTakes(const CardRecord& card, const std::optional<std::string>& only);

// Returns the exit status: 0 with the birthdays written, 1 when none falls
// in the range (said on standard error). Throws IoError when the card file
// cannot be read.
int ListBirthdays(const BirthdaysRequest& request, Report& report);

}  // namespace orvan::transfers
