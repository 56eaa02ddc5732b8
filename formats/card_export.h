#pragma once
// Cards out: the vCard 4.0 text of a card, the list line, and what every
// export says of a card.
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_identity.h"
#include "cards/card_record.h"
#include "formats/birthdays.h"

namespace orvan::formats {

// The date of birth in a vCard: BDAY holds a date the card's two-digit year
// can be read back from exactly (month 1-12, a day the month has, year 1-99
// in the century that puts the birthday in the past, year 0 as a date
// without a year, --MMDD); any other non-zero triple goes into X-ORVAN-DOB
// as the three integers "month;day;year"; all zero writes neither.
inline constexpr const char* kDobProperty = "X-ORVAN-DOB";

// A field's name, as reports and the program's own CSV header give it:
// "HomePhone", "Information".
const char* FieldName(int field);
// Notes on the bytes of a text field that an export cannot give back.
void NoteField(const CardRecord& card, int field, std::vector<std::string>& notes);

// "-//orvan//orvan-cards 1.0.0//EN", the PRODID of every vCard written.
std::string ProdId();
// True for the PRODID of any version of the program: its files hold the
// numbers as the card held them.
bool IsOwnProdId(std::string_view prodid);

// One card as a vCard 4.0 (CRLF line ends, lines folded at 75 octets), with
// its PRODID, UID and REV when `id` is given. `notes` receives what the card
// holds that does not come back exactly. The birthday's century is the one
// that puts it before `today` (the day it is now, where not given).
std::string CardToVcard(const CardRecord& card, std::vector<std::string>& notes, Ymd today,
                        const CardIdentity* id = nullptr);
std::string CardToVcard(const CardRecord& card, std::vector<std::string>& notes, const CardIdentity* id = nullptr);
// Lines of at most 75 octets: continuation lines start with a blank; a
// UTF-8 character is never split.
std::string FoldLine(std::string_view line);
// A vCard text value with \ , ; and line breaks escaped.
std::string EscapeText(std::string_view utf8);

// "   3  Smith            John           Q  555-123-4567  555-987-6543"
std::string ListLine(int slot, const CardRecord& card);

}  // namespace orvan::formats
