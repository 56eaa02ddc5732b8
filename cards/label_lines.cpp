/*
 * Builds the printed texts from a card's fields. PrepareValues comes first, and its result feeds
 * LabelName and AddressLines; the latter must also get the same card, since it takes street, state
 * and ZIP from there untrimmed.
 */
#include "cards/label_lines.h"

#include "cards/shown_value.h"

namespace orvan {

namespace {
std::string Trimmed(const CardRecord& card, int field) { return std::string(ShownValue(card, field)); }

struct AddressFields {
  int street, city, state, zip;
};
AddressFields AddressOf(bool work) {
  return work ? AddressFields{kWorkAddress, kWorkCity, kWorkState, kWorkZip}
              : AddressFields{kHomeAddress, kHomeCity, kHomeState, kHomeZip};
}
}  // namespace

PrintValues PrepareValues(const CardRecord& card) {
  return PrintValues{
      .home_phone = Trimmed(card, kHomePhone),
      .work_phone = Trimmed(card, kWorkPhone),
      .first = Trimmed(card, kFirstName),
      .last = Trimmed(card, kLastName),
      .initial = Trimmed(card, kMiddleInitial),
      .home_city = Trimmed(card, kHomeCity),
      .work_city = Trimmed(card, kWorkCity),
  };
}

std::string LabelName(const PrintValues& v) {
  // Without an initial its period goes too: "JOHN Q. SMITH" becomes "JOHN SMITH". An empty first
  // name still leaves the blank before the last name.
  if (v.initial.empty()) return v.first + " " + v.last;
  return v.first + " " + v.initial + ". " + v.last;
}

std::array<std::string, 3> AddressLines(const CardRecord& card, const PrintValues& v, bool work) {
  const AddressFields a = AddressOf(work);
  const std::string& city = work ? v.work_city : v.home_city;
  // The comma is put in even when the city is empty, so the third line then begins with ", ".
  return {
      LabelName(v),
      std::string(card.Text(a.street)),
      city + ", " + std::string(card.Text(a.state)) + " " + std::string(card.Text(a.zip)),
  };
}

bool HasAddress(const CardRecord& card, bool work) {
  const AddressFields a = AddressOf(work);
  // Stored text keeps its whole width, so a field is tested by its shown value.
  for (int field : {a.street, a.city, a.state, a.zip})
    if (!ShownValue(card, field).empty()) return true;
  return false;
}

}  // namespace orvan
