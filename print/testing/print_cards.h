/*
 * Supplies the blanks and the filled card that print tests build their expected lines from.
 */
#pragma once
// The card most print tests print.
#include <string>

#include "cards/testing/card_fixtures.h"

namespace orvan::test {

inline std::string Blanks(size_t n) { return std::string(n, ' '); }

// Home and work differ in phone, street, city and ZIP, so a text that takes the wrong set fails
// its comparison; only the state is shared.
inline CardRecord JohnSmith() {
  return MakeCard({{kFirstName, "JOHN"},
                   {kMiddleInitial, "Q"},
                   {kLastName, "SMITH"},
                   {kHomePhone, "555-1234"},
                   {kWorkPhone, "555-9876"},
                   {kHomeAddress, "12 MAIN ST"},
                   {kHomeCity, "SPRINGFIELD"},
                   {kHomeState, "IL"},
                   {kHomeZip, "62701"},
                   {kWorkAddress, "1 PLAZA"},
                   {kWorkCity, "CHICAGO"},
                   {kWorkState, "IL"},
                   {kWorkZip, "60601"}});
}

}  // namespace orvan::test
