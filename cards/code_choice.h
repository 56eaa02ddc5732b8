#pragma once
// The cards a list of look-up codes chooses (--only XMAS,HOLID of labels,
// book, import and birthdays): a card is chosen when its look-up code, as
// the card shows it, is one of the codes, letters a to z in either case, as
// L compares. Parse the list once, then ask it of each card.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_record.h"

namespace orvan {

// Why a list of codes cannot choose: "an empty look-up code in "XMAS,"".
class CodeChoiceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CodeChoice {
 public:
  // `list`: codes separated by commas, the blanks around each dropped (UTF-8).
  // `longer_names`: an entry may be longer than the card's code field (an
  // import's --only also names a first category); else such an entry, which
  // no card could have, is refused. Throws CodeChoiceError for an empty list,
  // an empty entry or one too long.
  explicit CodeChoice(std::string_view list, bool longer_names = false);

  // The card's look-up code is one of the codes.
  bool Chooses(const CardRecord& card) const;
  // A name (UTF-8), such as a category, is one of the entries, ignoring the
  // case of a to z.
  bool ChoosesName(std::string_view utf8) const;
  // The list as given, for a report ("XMAS,HOLID").
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::vector<std::string> codes_;  // code page 437, a to z upper-cased
  std::vector<std::string> names_;  // UTF-8, a to z upper-cased
};

}  // namespace orvan
