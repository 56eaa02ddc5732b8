#pragma once
// What the tests of the formats and of orvan-cards share: the sample files
// and a field as the card holds it.
#include <string>

#include "cards/card_record.h"

namespace orvan::test {

// A sample file of formats/testdata.
inline std::string Fixture(const std::string& name) {
  return std::string(ORVAN_SOURCE_DIR) + "/formats/testdata/" + name;
}

// A text field's bytes without the blanks that fill it.
inline std::string Field(const CardRecord& c, int f) {
  std::string v(c.Text(f));
  while (!v.empty() && v.back() == ' ') v.pop_back();
  return v;
}

}  // namespace orvan::test
