#pragma once
// The telephone numbers of a person on the card's two places, home and work
// phone, 12 characters each. A number is never cut: a North American one is
// written NNN-NNN-NNNN, any other is kept as written when it fits, else
// without its separators; one that still does not fit, or finds no place,
// goes into INFORMATION when there is room there.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_record.h"

namespace orvan::formats {

// What a number is for. The voice kinds (home, work, cell, voice) take the
// phone places; fax, pager and the other devices only INFORMATION.
enum class PhoneKind { kHome, kWork, kCell, kVoice, kFax, kPager, kDevice };

struct Phone {
  PhoneKind kind;
  std::string number;  // UTF-8, as the file gives it
  std::string what;    // the property or column, as the report names it
};

// The text a phone field holds for `number`, or nullopt when it cannot
// hold it without a cut. `as_written` keeps a North American number as the
// file writes it (the program's own files hold what the card held).
std::optional<std::string> PhoneFieldText(std::string_view number, bool as_written);

// The words that say what a number is for ("fax", "cell", "work"), the
// first of the table that a number has deciding: a "Work Fax" (a vCard's
// TYPE=fax,work) is a fax number, a "Work Mobile" a cell number.
struct PhoneWord {
  const char* word;
  PhoneKind kind;
};
std::span<const PhoneWord> PhoneWords();

// The kind a label of a number says ("Work Fax", "* Mobile", "cell"), by
// the first word of the table that the label holds; kVoice when it holds
// none.
PhoneKind PhoneKindOfLabel(std::string_view label);

// Where the numbers went, in the words of a report: one point each for a
// number put into INFORMATION or not kept at all.
struct PlacedPhones {
  std::vector<std::string> notes;
};

// Places `phones` on the card: the first home and first work number in
// their places, the other voice numbers (cell numbers among them) in a
// place left free, in the order of the file; what is left, voice numbers
// before fax and pager numbers, goes after the card's INFORMATION.
PlacedPhones PlacePhones(CardRecord& card, const std::vector<Phone>& phones, bool as_written);

}  // namespace orvan::formats
