// The wait for the system's print spooler is the wait for the phone
// handler: keys typed while the program waits for lp are dropped, and a
// signal there ends the program at once instead of waiting out the spooler's
// time limit. The real program on a terminal, with a stand-in lp on PATH.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/pty_runner.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

// The program on a terminal at the print menu of the first of two cards,
// its home label sent to an lp that reads the job, writes its process id
// and then runs `body`: the run stands in the wait for lp's end. lp is
// stopped by its id at the end.
struct SpoolerOnATerminal {
  explicit SpoolerOnATerminal(std::string_view body) {
    bin.WriteScript("lp", "cat > /dev/null\necho $$ > '" + bin.File("pid") + "'\n" + std::string(body));
    dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "SMITH"}, {kHomeAddress, "1 MAIN ST"}}),
                                             MakeCard({{kLastName, "JONES"}})}));
    PtyOptions opt = QuietRunIn(dir.path());
    opt.env.push_back("PATH=" + bin.path() + ":/usr/bin:/bin");
    opt.env.emplace_back("ORVAN_PRINTER=");
    run = std::make_unique<PtyProcess>(std::vector<std::string>{ORVAN_BINARY}, opt);
    run->Send(" S ");
    EXPECT_TRUE(run->WaitForOutput("SELECT A CARD", 10s)) << run->errors();
    run->Send("PH");
    EXPECT_TRUE(run->WaitForOutput("MAKE SURE YOUR PRINTER IS ON LINE", 10s)) << run->errors();
    run->Send(" ");
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         !bin.Exists("pid") && std::chrono::steady_clock::now() < deadline;)
      std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(bin.Exists("pid")) << "lp did not take the job";
  }
  ~SpoolerOnATerminal() {
    if (bin.Exists("pid")) ::kill(std::stoi(bin.Read("pid")), SIGKILL);
  }

  TempDir bin, dir;
  std::unique_ptr<PtyProcess> run;
};

// Here the keys would have left the menu and deleted a card unseen.
TEST(SpoolerWait, KeysTypedDuringTheSpoolersWaitAreDropped) {
  SpoolerOnATerminal t("sleep 2");
  const size_t before = t.run->output().size();
  t.run->Send("EDY");
  ASSERT_TRUE(t.run->WaitUntilIdle(20s)) << t.run->errors();
  const std::string after = t.run->output().substr(before);
  EXPECT_EQ(after.find("DELETE"), std::string::npos) << "a key typed during the wait acted";
  t.run->Send("E");     // leaves the menu
  ASSERT_TRUE(t.run->WaitForOutput("TO SELECT A CARD", 10s)) << t.run->errors();
  t.run->Send("\x1b");  // ESC: save and end
  ASSERT_TRUE(t.run->WaitForOutput("T H E   E N D", 10s)) << t.run->errors();
  t.run->Send(" ");
  EXPECT_EQ(t.run->Wait(10s), 0) << t.run->errors();
  EXPECT_EQ(RecordsOf(t.dir.Read("DBASE-01.REC")).size(), 2u) << "a card was deleted";
}

// SIGTERM while the program waits for lp (whose limit is 10 s) ends it at
// once, as at any other wait.
TEST(SpoolerWait, ASignalDuringTheSpoolersWaitEndsTheProgramAtOnce) {
  SpoolerOnATerminal t("exec sleep 30");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(t.run->pid(), SIGTERM), 0);
  EXPECT_EQ(t.run->Wait(20s), 128 + SIGTERM) << t.run->errors();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the spooler's time limit was waited out";
}

}  // namespace
}  // namespace orvan::test
