// An end through the error trap's fatal branch: after the box and the
// farewell screen, and once the terminal is given back, one line on standard
// error names the file, the operation and the reason. No other end has it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/harness.h"
#include "tests/support/pty_runner.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

// Sends `keys` one at a time, each once the program has taken the one
// before and waits for a key again.
void SendKeys(PtyProcess& run, std::string_view keys) {
  for (char k : keys) {
    ASSERT_TRUE(run.WaitUntilIdle(20s)) << "before key " << k << "; " << run.errors();
    run.Send(std::string(1, k));
  }
}

TEST(FatalReport, ACardFileTooBigForTheTableIsNamedOnStandardError) {
  TempDir dir;
  dir.Write("DBASE-01.REC", CardFileBytes(std::vector<CardRecord>(127, MakeCard({{kLastName, "X"}}))));
  PtyProcess run({ORVAN_BINARY}, QuietRunIn(dir.path()));
  ASSERT_TRUE(run.WaitForOutput("NOT ENOUGH MEMORY", 20s)) << run.errors();
  EXPECT_EQ(run.errors(), "") << "nothing on standard error while the screen is the program's";
  SendKeys(run, "  ");  // the box's key, the farewell's
  EXPECT_EQ(run.Wait(20s), 1);
  EXPECT_EQ(run.errors(), "orvan: DBASE-01.REC: load: more cards than the card table takes\n");
}

// The counter emptied behind the program's back: the add cannot read it.
TEST(FatalReport, AFailureDuringACommandIsNamedWithItsFileAndOperation) {
  TempDir dir;
  dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "ADAMS"}})}));
  PtyProcess run({ORVAN_BINARY}, QuietRunIn(dir.path()));
  ASSERT_TRUE(run.WaitForOutput("SPACE BAR", 20s)) << run.errors();
  SendKeys(run, " S ");
  ASSERT_TRUE(run.WaitForOutput("TO SELECT A CARD", 20s)) << run.errors();
  dir.Write("FILE-NUM.DAT", "");
  SendKeys(run, "A\t\tBAKER\r");
  ASSERT_TRUE(run.WaitForOutput("NOT ENOUGH MEMORY", 20s)) << run.errors();
  SendKeys(run, "  ");
  EXPECT_EQ(run.Wait(20s), 1);
  EXPECT_EQ(run.errors(), "orvan: FILE-NUM.DAT: read: input past end of file\n");
}

// A device error resumes and leaves nothing to report at an orderly end.
TEST(FatalReport, AResumedDeviceErrorLeavesNoReport) {
  Session s({MakeCard({{kLastName, "ADAMS"}})});
  s.printer.failing_lines = {1};
  AddStartKeys(s.con);
  s.con.AddText("PH 1E");  // a label whose first line fails, a key for the box, leave
  s.con.AddText("\x1b ");
  bool device_box = false;
  s.con.on_wait = [&] { device_box = device_box || ShowsAt(s.screen(), 10, 31, "UNABLE TO MAKE CALL"); };
  EXPECT_EQ(s.Run(), 0);
  EXPECT_TRUE(device_box);
  EXPECT_EQ(s.program().trap.fatal_report(), "");
}

}  // namespace
}  // namespace orvan::test
