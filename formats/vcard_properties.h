#pragma once
// The vCard properties a card knows, one row each: how the property of a
// file goes into a card, and how a card writes it. A property with no row
// has no place on the card.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_identity.h"
#include "cards/card_record.h"
#include "formats/birthdays.h"
#include "formats/card_builder.h"
#include "formats/vcard_reader.h"

namespace orvan::formats {

// One vCard on its way into a card.
class VcardIn : public CardBuilder {
 public:
  const VcardProperty* dob = nullptr;  // the card's own date triple, when there is one
  bool have_n = false;
  bool have_fn = false;
  std::string fn;                      // the first FN, decoded
  std::string n_words;                 // the components of N, for telling whether FN says more
  const VcardProperty* org = nullptr;  // the first ORG, which may name a firm

  // A property that does not go into the card, with its value and why.
  void NotKept(const VcardProperty& p, const std::string& why);
};

// One card on its way out as a vCard.
struct VcardOut {
  const CardRecord& card;
  Ymd today;  // the birthday's century is the one that puts it in the past
  std::string text;
  const CardIdentity* id = nullptr;  // PRODID, UID and REV when given

  // A content line, folded.
  void Put(const std::string& line);
  // A text field as UTF-8, trailing blanks left off.
  std::string Field(int field) const;
};

struct VcardPropertyRow {
  const char* name;
  bool once;  // a second one in a card is not kept
  // Takes the property into the card; false when it was refused unread, so
  // that its CHARSET is not worth a word.
  bool (*read)(VcardIn& in, const VcardProperty& p);
  // Writes the card's lines of the property (none when the card has no
  // value for it); null for a property that is only read.
  void (*write)(VcardOut& out);
};

// In the order an export writes them.
std::span<const VcardPropertyRow> VcardProperties();
// The row of a property name (upper case), or null.
const VcardPropertyRow* FindVcardProperty(std::string_view name);

}  // namespace orvan::formats
