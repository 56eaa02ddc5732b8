/*
 * Checks the dial line for each call type against numbers of different lengths, and the column at
 * which the telephone screen centres a name. Both tests are tables of inputs with their exact
 * results.
 */
#include "telephone/dial_line.h"

#include <gtest/gtest.h>

#include "telephone/telephone_screen.h"

namespace orvan {
namespace {

TEST(DialLine, CallTypesAndNumberLengths) {
  struct Case {
    CallType type;
    const char* command;
    const char* number;
    const char* line;
  };
  // Area code and local number are cut from the same text independently, so they can overlap.
  // "555-0100" is exactly eight characters: the local part is all of it and the area code its
  // first three, so 555 appears twice in the long distance line.
  const Case cases[] = {
      {CallType::Local, "ATDT", "212-555-0100", "ATDT555-0100"},
      {CallType::OnePlus, "ATDT", "212-555-0100", "ATDT1-555-0100"},
      {CallType::LongDistance, "ATDT", "212-555-0100", "ATDT1(212)555-0100"},
      // eight characters: the area code is simply the first three
      {CallType::Local, "ATDT", "555-0100", "ATDT555-0100"},
      {CallType::LongDistance, "ATDT", "555-0100", "ATDT1(555)555-0100"},
      // shorter than eight: dialled whole
      {CallType::Local, "ATDT", "5550100", "ATDT5550100"},
      {CallType::OnePlus, "ATDT", "5550100", "ATDT1-5550100"},
      {CallType::LongDistance, "ATDT", "5550100", "ATDT1(555)5550100"},
      // empty
      {CallType::Local, "ATDT", "", "ATDT"},
      {CallType::OnePlus, "ATDT", "", "ATDT1-"},
      {CallType::LongDistance, "ATDT", "", "ATDT1()"},
      // pulse
      {CallType::Local, "ATDP", "212-555-0100", "ATDP555-0100"},
      {CallType::OnePlus, "ATDP", "212-555-0100", "ATDP1-555-0100"},
      {CallType::LongDistance, "ATDP", "212-555-0100", "ATDP1(212)555-0100"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DialLine(c.type, c.command, c.number), c.line)
        << c.command << " " << static_cast<int>(c.type) << " \"" << c.number << '"';
}

TEST(NameColumn, CentresTheNameOnColumns22To61HalvesToEven) {
  // Here r is the length of both names with the blank between them. For r = 5 the formula gives 22
  // + 17.5 = 39.5, which goes to 40; for r = 7 it gives 38.5, which goes to 38. Rounding halves up
  // would give 39 there.
  const std::pair<int, int16_t> cases[] = {{10, 37}, {5, 40}, {7, 38}, {1, 42}, {31, 26}};
  for (auto [r, column] : cases) EXPECT_EQ(NameColumn(r), column) << "r = " << r;
}

}  // namespace
}  // namespace orvan
