/*
 * Drives the trap with thrown IoErrors on a headless console. Keys are queued before each failure,
 * so the painted screen, the keys left and the warble count show afterwards which branch ran.
 */
#include "trap/error_trap.h"

#include <gtest/gtest.h>

#include "files/io_error.h"
#include "terminal/headless_console.h"
#include "terminal/testing/screen_checks.h"
#include "trap/program_end.h"
#include "ui/paint.h"

namespace orvan::test {
namespace {

TEST(ErrorTrap, DeviceErrorsResumeAndOthersEndThroughTheFarewell) {
  struct Case {
    int number;
    bool device;
  } cases[] = {{24, true},  {25, true},  {57, true},  {64, true}, {68, true},
               {53, false}, {61, false}, {62, false}, {7, false}, {70, false}};
  for (const Case& c : cases) {
    // A new console and trap for each number, so keys and warbles of one case do not count in the
    // next.
    HeadlessConsole con;
    ErrorTrap trap(con);
    trap.Arm();
    con.AddKey(Key::Ext(keys::kF1));  // any key, extended ones too, ends the wait
    con.AddText(" ");                 // a key at the farewell screen
    bool resumed = false;
    try {
      // Step returns false after a resumed failure, hence the negation. For a fatal number
      // ProgramEnd leaves before the assignment, and `resumed` stays false.
      resumed = !trap.Step([&] { throw IoError(c.number, "x"); });
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 1);
    }
    EXPECT_EQ(resumed, c.device) << c.number;
    if (c.device) {
      EXPECT_TRUE(ShowsAt(con.screen(), 10, 31, "UNABLE TO MAKE CALL", colours::kBright));
      EXPECT_TRUE(ShowsAt(con.screen(), 12, 31, "MODEM NOT INSTALLED", colours::kBright));
      EXPECT_TRUE(ShowsAt(con.screen(), 14, 31, "OR SETTING IS WRONG", colours::kBright));
      EXPECT_TRUE(ShowsAt(con.screen(), 16, 31, "    (SPACE BAR)    ", colours::kNormal));
      EXPECT_TRUE(ShowsAt(con.screen(), 8, 24, "\xC9\xCD"));
      EXPECT_TRUE(ShowsAt(con.screen(), 17, 56, "\xBC"));
      EXPECT_TRUE(con.screen().Cursor().visible);
      // Of the two keys queued, the box took one; the one meant for the farewell screen remains.
      EXPECT_EQ(con.KeysLeft(), 1u);
    } else {
      EXPECT_EQ(con.KeysLeft(), 0u);  // the farewell screen took its key
    }
    EXPECT_EQ(con.WarbleCount(), 1);
  }
}

// A new trap starts disarmed. 57 is a device number, which an armed trap would resume from, so the
// exception shows that arming decides, not the number.
TEST(ErrorTrap, DisarmedFailuresGoToTheCaller) {
  HeadlessConsole con;
  ErrorTrap trap(con);
  EXPECT_THROW(trap.Step([] { throw IoError(57, "x"); }), IoError);
}

}  // namespace
}  // namespace orvan::test
