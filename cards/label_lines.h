#pragma once
// The texts a card is printed as: its values trimmed for printing, the name
// as a label prints it and the lines of an address label. Shared by the
// print menu and the label sheets.
#include <array>
#include <string>

#include "cards/card_record.h"

namespace orvan {

// The card values printing works with, each its shown value (cards/shown_value.h).
// Addresses, states and ZIP codes are printed as stored and are read from the
// card itself.
struct PrintValues {
  std::string home_phone, work_phone, first, last, initial, home_city, work_city;
};
PrintValues PrepareValues(const CardRecord& card);

// The name as a label prints it, never shortened: first, initial with a
// period, last.
std::string LabelName(const PrintValues& v);

// The text of an address label, without a margin: the name, the street as
// stored (its whole width) and "city, state ZIP" with the state and ZIP as
// stored.
std::array<std::string, 3> AddressLines(const CardRecord& card, const PrintValues& v, bool work);

// Whether the card has anything in the street, city, state or ZIP of the
// home (or work) address; what shows as blank counts as nothing.
bool HasAddress(const CardRecord& card, bool work);

}  // namespace orvan
