// The ESC delay of the program in a terminal, measured on a pseudo-terminal
// with nothing between (no tmux, no client): a lone ESC arrives as ESC once
// the program has waited its delay for the rest of a key sequence (25 ms, or
// ESCDELAY), never sooner and soon after; the rest of a sequence that comes
// within the delay makes one key with the ESC. The program's hidden key test
// (ORVAN_KEYTEST=1) shows each key on row 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "terminal/testing/vt_screen.h"
#include "tests/support/pty_runner.h"
#include "tests/support/temp_dir.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The key test on a pseudo-terminal, with what it shows followed through the
// tests' terminal emulator.
class KeyTest {
 public:
  // `escdelay`: the ESCDELAY variable, "" for none.
  explicit KeyTest(const std::string& escdelay) : run_({ORVAN_BINARY}, Options(dir_, escdelay)) {}

  PtyProcess& run() { return run_; }
  // Row 1 without its trailing blanks.
  std::string Row1() const {
    std::string row = vt_.RowText(0);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }
  bool WaitForRow1(const std::string& text, milliseconds limit) {
    return run_.WaitFor(
        [&] {
          Follow();
          return Row1() == text;
        },
        limit);
  }
  bool WaitForStart() { return run_.WaitForOutput("Key test", 20s) && run_.WaitUntilIdle(20s); }

 private:
  static PtyOptions Options(const TempDir& dir, const std::string& escdelay) {
    PtyOptions opt = QuietRunIn(dir.path());
    opt.env.emplace_back("ORVAN_KEYTEST=1");
    opt.env.push_back("ESCDELAY=" + escdelay);
    return opt;
  }
  void Follow() {
    vt_.Feed(std::string_view(run_.output()).substr(fed_));
    fed_ = run_.output().size();
  }

  TempDir dir_;
  PtyProcess run_;
  VtScreen vt_{25, 80};
  size_t fed_ = 0;
};

// A load on the machine only makes a key come later: the best of five
// stands for the program's own time.
constexpr int kTries = 5;

TEST(EscapeDelay, ALoneEscArrivesOnceTheDelayHasPassedAndSoonAfter) {
  struct Case {
    const char* escdelay;
    milliseconds delay;
  };
  const Case cases[] = {
      {"", 25ms},  // the program's own
      {"300", 300ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ESCDELAY=") + c.escdelay);
    KeyTest t(c.escdelay);
    ASSERT_TRUE(t.WaitForStart()) << t.run().errors();
    Clock::duration best = Clock::duration::max();
    for (int n = 1; n <= kTries; ++n) {
      // Timed from a program that waits for a key with nothing held back.
      ASSERT_TRUE(t.run().WaitUntilIdle(20s)) << "ESC " << n;
      const auto sent = Clock::now();
      t.run().Send("\x1b");
      ASSERT_TRUE(t.WaitForRow1("KEY " + std::to_string(n) + " CHAR 27", 20s)) << "ESC " << n << ": " << t.Row1();
      const auto took = Clock::now() - sent;
      EXPECT_GE(took, c.delay) << "ESC " << n << " came before the delay was over";
      best = std::min(best, took);
    }
    // Far below curses' second and tmux's half second, whatever the load.
    EXPECT_LT(best, c.delay + 200ms) << "the best of " << kTries << " took "
                                     << std::chrono::duration_cast<milliseconds>(best).count() << " ms";
  }
}

TEST(EscapeDelay, TheRestOfASequenceWithinTheDelayMakesOneKey) {
  struct Case {
    const char* rest;  // after the ESC, read on its own
    const char* shown;
  };
  const Case cases[] = {
      {"OA", "EXT 72"},   // Up as the keypad sends it
      {"[A", "EXT 72"},   // and as the cursor keys do
      {"OP", "EXT 59"},   // F1
      {"[3~", "EXT 83"},  // Del
  };
  // A delay no load stretches the time between two writes to.
  KeyTest t("2000");
  ASSERT_TRUE(t.WaitForStart()) << t.run().errors();
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    t.run().Send("\x1b");
    ASSERT_TRUE(t.run().WaitUntilRead(20s)) << c.rest;  // the ESC taken alone
    t.run().Send(c.rest);
    EXPECT_TRUE(t.WaitForRow1("KEY " + std::to_string(n) + " " + c.shown, 20s))
        << "ESC then " << c.rest << ": " << t.Row1();
  }
}

}  // namespace
}  // namespace orvan::test
