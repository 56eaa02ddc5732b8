#pragma once
// Cards for the tests of labels and the phone list: names with accents,
// addresses of every length, and hostile ones.
#include <string>
#include <vector>

#include "cards/testing/card_fixtures.h"
#include "text/cp437.h"

namespace orvan::test {

// Card k of a file of ordinary cards: every one a different name and street.
inline CardRecord PaperCard(int k) {
  static const char* const kLast[] = {"Smith", "Müller", "Éclair", "Nuñez", "O'Brien", "Zorn", "Adams", "Ångström"};
  static const char* const kFirst[] = {"John", "Anna", "Émile", "José", "Siobhán", "Zoë", "Ann", "Åsa"};
  const std::string n = std::to_string(k);
  const size_t i = static_cast<size_t>(k) % 8;
  return MakeCard({{kLastName, Cp437FromUtf8(kLast[i]) + n},
                   {kFirstName, Cp437FromUtf8(kFirst[i])},
                   {kMiddleInitial, k % 3 ? "Q" : ""},
                   {kHomePhone, "212-555-" + std::string(4 - std::min<size_t>(4, n.size()), '0') + n},
                   {kWorkPhone, k % 4 ? "718-555-0100" : ""},
                   {kHomeAddress, n + " Elm Street" + (k % 5 == 0 ? ", Apartment 12, Building C, Rear Entrance" : "")},
                   {kHomeCity, "Springfield"},
                   {kHomeState, "IL"},
                   {kHomeZip, "62701"},
                   {kWorkAddress, n + " Plaza"},
                   {kWorkCity, "Chicago"},
                   {kWorkState, "IL"},
                   {kWorkZip, "60601"},
                   {kCode, k % 2 ? "XMAS" : "WORK"}});
}

// Every text field full to its width with `ch`.
inline CardRecord FullWidthCard(char ch) {
  CardRecord c = CardRecord::Blank();
  for (int f = 0; f < kFieldCount; ++f)
    if (!LayoutOf(f).is_integer) c.SetText(f, std::string(static_cast<size_t>(LayoutOf(f).width), ch));
  return c;
}

}  // namespace orvan::test
