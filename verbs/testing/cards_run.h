#pragma once
// What the tests of orvan-cards' verbs share: a run of the command, and the
// fixtures of the formats.
#include <sstream>
#include <string>
#include <vector>

#include "formats/testing/format_fixtures.h"
#include "verbs/command.h"

namespace orvan::verbs::cards_test {

using test::Field;
using test::Fixture;

struct Result {
  int status;
  std::string out, err;
};

inline Result Cards(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = RunCommand(args, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace orvan::verbs::cards_test
