#pragma once
// orvan-cards birthdays: who has a birthday from today to some days ahead.
#include <optional>
#include <string>

#include "cards/code_choice.h"
#include "transfers/report.h"

namespace orvan::transfers {

struct BirthdaysRequest {
  std::string dir = ".";            // the folder of the card file
  int days = 30;                    // how far ahead, today included
  std::optional<CodeChoice> only;   // the look-up codes of --only, or every card
  bool tsv = false;                 // lines for scripts instead of for people
};

// Returns the exit status: 0 with the birthdays written, 1 when none falls
// in the range (said on standard error). Throws IoError when the card file
// cannot be read.
int ListBirthdays(const BirthdaysRequest& request, Report& report);

}  // namespace orvan::transfers
