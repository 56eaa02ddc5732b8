#pragma once
// orvan-cards export: every card of DBASE-01.REC out as vCard or CSV, to a
// file, to standard output or as a file per card into a vdir; or the cards'
// birthdays as an iCalendar file (or a calendar folder) or remind's lines.
#include <optional>
#include <string>

#include "formats/file_format.h"
#include "transfers/report.h"

namespace orvan::transfers {

struct ExportRequest {
  std::string dir = ".";                            // the folder of the card file
  formats::Format format = formats::Format::Unset;  // else by the output's name, else vCard
  std::string output;                               // a file; "" or - for standard output
  std::string vdir;                                 // a folder of a file per card, instead
  std::optional<int> remind_days;                   // ics and remind: this many days before
};

// Returns the exit status: 0 done, 1 refused. Throws IoError on a failure
// to read the card file or to write the output.
int Export(const ExportRequest& request, Report& report);

}  // namespace orvan::transfers
