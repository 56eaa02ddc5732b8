#pragma once
// export --format ics|remind: the birthdays of the cards as a calendar, as
// one file or as a calendar folder of one .ics per birthday.
#include <string>
#include <vector>

#include "formats/birthday_calendar.h"
#include "transfers/report.h"

namespace orvan::transfers {

// The calendar options of an export: the program's PRODID, DTSTAMP by the
// output clock where a card has no REV.
formats::CalendarOptions ExportCalendarOptions(std::optional<int> remind_days);

// True for the bytes of an event file this program wrote: its PRODID and a
// UID ending "-birthday". `uid` receives the UID.
bool IsOwnEventFile(std::string_view bytes, std::string& uid);

// Writes one .ics per birthday into the folder `path` (made with its
// parents when missing; vdirsyncer's layout with fileext = ".ics"), each file
// in one step; a file that says it already is left untouched, an event file
// of this program whose birthday is gone is removed, every other file is
// left alone. Returns the number of files written and removed.
long ExportBirthdaysToVdir(const std::string& path, const std::vector<formats::BirthdayOf>& birthdays,
                           const formats::CalendarOptions& options, Report& report);

}  // namespace orvan::transfers
