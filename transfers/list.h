#pragma once
// orvan-cards list: one line per card of DBASE-01.REC, or of a file or
// folder of cards as an import would read them.
#include <string>

#include "formats/file_format.h"
#include "transfers/report.h"

namespace orvan::transfers {

struct ListRequest {
  std::string dir = ".";                            // the folder of the card file
  std::string input;                                // "" for the card file
  formats::Format format = formats::Format::Unset;  // of the input
};

// Returns the exit status: 0 done, 1 the input gave no cards. Throws IoError.
int List(const ListRequest& request, Report& report);

}  // namespace orvan::transfers
