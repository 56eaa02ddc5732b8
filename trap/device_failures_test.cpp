#include "trap/device_failures.h"

#include <gtest/gtest.h>

namespace orvan {
namespace {

TEST(DeviceFailures, OneLinePerCauseInTheOrderTheyFirstCameWithTheirCounts) {
  DeviceFailures failures;
  EXPECT_TRUE(failures.Lines().empty());
  for (int i = 0; i < 6; ++i) failures.Record("printer: lp: No default destination");
  failures.Record("serial /dev/ttyS9: open: No such file or directory");
  failures.Record("printer: lp: No default destination");
  // Control codes from outside (a hand-made settings file) are shown, not
  // sent to the terminal; UTF-8 stays as it is.
  failures.Record("serial device string \"COM1:24\x1b[2J,N,8,1\": bad speed \xC3\xA9");
  EXPECT_EQ(failures.Lines(), (std::vector<std::string>{
                                  "printer: lp: No default destination (7 times)",
                                  "serial /dev/ttyS9: open: No such file or directory (1 time)",
                                  "serial device string \"COM1:24^[[2J,N,8,1\": bad speed \xC3\xA9 (1 time)",
                              }));
}

}  // namespace
}  // namespace orvan
