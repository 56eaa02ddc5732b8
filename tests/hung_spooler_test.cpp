// The system's print spooler hung while the program prints a label: the
// device box shows, the program goes on, and at its end no lp is left
// behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

#include "devices/printer_spooler.h"
#include "tests/support/harness.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

TEST(HungSpooler, ShowsTheDeviceBoxAndTheProgramGoesOn) {
  TempDir bin, out, dir;
  ScopedEnv path("PATH", bin.path() + ":/usr/bin:/bin");
  bin.WriteScript("lp", "echo $$ > '" + out.File("pid") + "'\ncat > /dev/null\nexec sleep 30");
  dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "ADAMS"}})}));
  std::optional<int> status;
  bool box = false;
  {
    HeadlessConsole con;
    AddStartKeys(con);
    con.AddText("PH 1E");  // a label, a key for the box, leave the menu
    con.AddText("\x1b ");
    con.on_wait = [&] {
      if (ShowsAt(con.screen(), 10, 31, "UNABLE TO MAKE CALL") && ShowsAt(con.screen(), 12, 31, "MODEM NOT INSTALLED"))
        box = true;
    };
    Folder folder(dir.path());
    SpoolerPrinter printer(300ms);
    FakeSerialPorts serial;
    Program p(con, folder, printer, serial);
    status = p.Run();
  }
  EXPECT_TRUE(box);
  EXPECT_EQ(status, 0) << "the menu and the exit after the box";
  // Reaped: neither running nor a zombie waiting for this process.
  int child_status;
  EXPECT_TRUE(::waitpid(static_cast<pid_t>(std::stol(out.Read("pid"))), &child_status, WNOHANG) < 0 && errno == ECHILD);
}

}  // namespace
}  // namespace orvan::test
