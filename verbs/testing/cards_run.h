#pragma once
// What the tests of orvan-cards share: a run of the command, the fixtures
// and a field as the card holds it.
#include <sstream>
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "exchange/command.h"

namespace orvan::exchange::cards_test {

struct Result {
  int status;
  std::string out, err;
};

inline Result Cards(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = RunCommand(args, out, err);
  return {status, out.str(), err.str()};
}

inline std::string Fixture(const std::string& name) {
  return std::string(ORVAN_SOURCE_DIR) + "/exchange/testdata/" + name;
}

// A text field's bytes without the blanks that fill it.
inline std::string Field(const CardRecord& c, int f) {
  std::string v(c.Text(f));
  while (!v.empty() && v.back() == ' ') v.pop_back();
  return v;
}

}  // namespace orvan::exchange::cards_test
