// The causes of the device boxes of a run: the box says only "UNABLE TO
// MAKE CALL", and once the terminal is given back, standard error names
// each cause on one line with how often it came.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/pty_runner.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

struct ReportCase {
  const char* what;
  std::vector<std::string> env;  // added to the program's environment
  std::string tel_opt;           // TEL-OPT.DAT
  std::string keys;              // on the card screen, up to the first box
  int boxes;                     // device boxes the keys lead to, each taken with a key
  const char* after;             // keys after the last box, back to the card screen
  std::string report;            // standard error at the end
};

TEST(DeviceReport, EachCauseIsNamedOnStandardErrorAtTheEnd) {
  TempDir bin;  // no lp in it
  TempDir gone;
  const std::string port = gone.File("ttyACM-gone");
  const std::string handler = gone.File("no-such-handler");
  const std::string tone = "\"1\",\"2400\",\"ATDT\"\r\n";
  const ReportCase cases[] = {
      {"a label with no lp on PATH and no ORVAN_PRINTER",
       {"PATH=" + bin.path(), "ORVAN_PRINTER="},
       tone,
       "PH ",  // the print menu, a home label, the printer prompt's key
       6,      // a box for each of the label's six lines
       "E",
       "orvan: printer: cannot start lp: No such file or directory; lp comes with Debian's cups-client (6 times)\n"},
      {"the modem's device missing",
       {"ORVAN_COM1=" + port},
       tone,
       "THA",
       1,
       "",
       "orvan: serial " + port + ": open: No such file or directory (1 time)\n"},
      {"a speed no port takes",
       {"ORVAN_COM1=" + port},
       "\"1\",\"57600\",\"ATDT\"\r\n",
       "THA",
       1,
       "",
       "orvan: serial device string \"COM1:57600,N,8,1\": speed 57600 is not one a port takes (75, 110, 150, 300, "
       "600, 1200, 1800, 2400, 4800, 9600 or 19200) (1 time)\n"},
      {"the phone handler not found",
       {"ORVAN_DIALER=" + handler},
       tone,
       "THA",
       1,
       "",
       "orvan: dialer: cannot start " + handler + ": No such file or directory (1 time)\n"},
  };
  for (const ReportCase& c : cases) {
    TempDir dir;
    dir.Write("DBASE-01.REC",
              CardFileBytes({MakeCard({{kHomePhone, "212-555-0100"}, {kLastName, "SMITH"}, {kFirstName, "JOHN"}})}));
    dir.Write("TEL-OPT.DAT", c.tel_opt);
    PtyOptions opt = QuietRunIn(dir.path());
    opt.env.insert(opt.env.end(), c.env.begin(), c.env.end());
    PtyProcess run({ORVAN_BINARY}, opt);
    auto press = [&](std::string_view keys) {
      for (char k : keys) {
        run.Send(std::string(1, k));
        ASSERT_TRUE(run.WaitUntilIdle(20s)) << c.what << ": key " << k;
      }
    };
    press(" S ");
    ASSERT_TRUE(run.WaitForOutput("TO SELECT A CARD", 20s)) << c.what << ": " << run.errors();
    press(c.keys);
    for (int box = 0; box < c.boxes; ++box) {
      ASSERT_TRUE(run.WaitForOutput("UNABLE TO MAKE CALL", 20s)) << c.what << ": box " << box + 1;
      press(" ");
    }
    press(c.after);
    EXPECT_EQ(run.errors(), "") << c.what << ": nothing on standard error while the screen is the program's";
    press("\x1b");  // save all and end
    ASSERT_TRUE(run.WaitForOutput("T H E   E N D", 20s)) << c.what << ": " << run.errors();
    run.Send(" ");
    EXPECT_EQ(run.Wait(20s), 0) << c.what;
    EXPECT_EQ(run.errors(), c.report) << c.what;
  }
}

}  // namespace
}  // namespace orvan::test
