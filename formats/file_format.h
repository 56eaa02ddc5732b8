#pragma once
// The file formats of orvan-cards: the cards as vCard or CSV, their
// birthdays as an iCalendar file or as lines for remind.
#include <string_view>

namespace orvan::formats {

enum class Format { Unset, Vcard, Csv, Ics, Remind };

// The format a file name says (.csv, .vcf, .vcard, any case), or Unset.
Format FormatOfName(std::string_view name);

}  // namespace orvan::formats
