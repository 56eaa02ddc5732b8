// Calls placed through a phone handler in place of the modem: the whole
// program with stand-in handler scripts that record what they were given.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "devices/dialer.h"
#include "tests/support/dialer_scripts.h"
#include "tests/support/harness.h"
#include "tests/support/pty_runner.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

// What the boxes of the telephone screen showed while the program waited.
struct CallWatch {
  CallWatch(HeadlessConsole& con, const DialerScripts& bin) {
    con.on_wait = [this, &con, &bin] {
      const Screen& s = con.screen();
      if (s.Text(17, 26, 29) == "MODEM DISCONNECT INSTRUCTIONS" && !disconnect_box) {
        disconnect_box = true;
        logged_at_box = bin.Logged();
      }
      if (s.Text(10, 31, 19) == "UNABLE TO MAKE CALL") device_box = true;
      if (s.Text(12, 31, 19) == "UNABLE TO READ FILE") fatal_box = true;
    };
  }
  bool disconnect_box = false;
  bool device_box = false;
  bool fatal_box = false;
  std::string logged_at_box;  // what the handler had recorded by then
};

// T on a card with this home number, then H, the call type and one key for
// whichever box follows.
struct DialerCall {
  DialerCall(std::string_view home, char type, const std::string& handler, std::chrono::milliseconds wait = kDialerWait)
      : dialer(handler, wait), s({MakeCard({{kHomePhone, home}, {kLastName, "SMITH"}, {kFirstName, "JOHN"}})}) {
    s.dialer = &dialer;
    AddStartKeys(s.con);
    s.con.AddText("TH");
    s.con.AddText(std::string(1, type));
    s.con.AddText(" ");
  }
  bool BackOnTheCardScreen() const { return s.screen().Text(3, 3, 17) == "TO SELECT A CARD:"; }

  ProgramDialer dialer;
  Session s;
};

TEST(TelephoneDialer, EachCallTypeHandsOverTheDialledCharactersAsATelUri) {
  struct Case {
    const char* number;
    char type;
    const char* uri;  // nullptr: not dialled
  };
  const Case cases[] = {
      {"212-555-0100", 'A', "tel:5550100"},  // 12 characters
      {"212-555-0100", 'B', "tel:15550100"},
      {"212-555-0100", 'C', "tel:12125550100"},
      {"555-0100", 'A', "tel:5550100"},  // 8: the area code is the first three
      {"555-0100", 'B', "tel:15550100"},
      {"555-0100", 'C', "tel:15555550100"},
      {"5550100", 'a', "tel:5550100"},  // 7: dialled whole
      {"5550100", 'b', "tel:15550100"},
      {"5550100", 'c', "tel:15555550100"},
      {"CALL 5550100", 'A', "tel:5550100"},  // letters and blanks are dropped
      {"CALL 5550100", 'B', "tel:15550100"},
      {"CALL 5550100", 'C', "tel:15550100"},
      {"*67 5550100#", 'A', "tel:5550100#"},  // + * # are kept
      {"*67 5550100#", 'C', "tel:1*675550100#"},
      {"+44 20 7946", 'A', "tel:207946"},
      {"+44 20 7946", 'C', "tel:1+44207946"},
      {"1234XXXXXXXX", 'A', nullptr},  // no digit in the last eight
      {"1234XXXXXXXX", 'C', "tel:1123"},
      {"HOME", 'A', nullptr},  // no digits at all
      {"HOME", 'B', nullptr},
      {"HOME", 'C', nullptr},
      {"", 'A', nullptr},  // empty
      {"", 'B', nullptr},
      {"", 'C', nullptr},
  };
  for (const Case& c : cases) {
    const std::string what = std::string("\"") + c.number + "\" " + c.type;
    DialerScripts bin;
    DialerCall call(c.number, c.type, bin.Recorder());
    CallWatch watch(call.s.con, bin);
    ASSERT_EQ(call.s.Run(), std::nullopt) << what;
    if (c.uri) {
      const std::string recorded = "1\n" + std::string(c.uri) + "\n";
      EXPECT_EQ(bin.Logged(), recorded) << what;
      EXPECT_TRUE(watch.disconnect_box) << what;
      EXPECT_EQ(watch.logged_at_box, recorded) << what;  // dialled before the box
      EXPECT_FALSE(watch.device_box) << what;
    } else {
      EXPECT_EQ(bin.Logged(), "") << what;  // nothing run
      EXPECT_TRUE(watch.device_box) << what;
      EXPECT_FALSE(watch.disconnect_box) << what;
    }
    EXPECT_FALSE(watch.fatal_box) << what;
    EXPECT_TRUE(call.s.serial.opened.empty()) << what;  // the modem is left alone
    EXPECT_TRUE(call.BackOnTheCardScreen()) << what;
    EXPECT_EQ(call.s.dir.Read("TEL-OPT.DAT"), "\"1\",\"2400\",\"ATDT\"\r\n") << what;
  }
}

// A number typed as ten digits into the form's ___-___-____ is kept with
// its hyphens: stored, shown and dialled as the number the form showed.
TEST(TelephoneDialer, TenDigitsTypedIntoAPhoneFieldAreStoredShownAndDialledWithTheirHyphens) {
  DialerScripts bin;
  ProgramDialer dialer(bin.Recorder(), kDialerWait);
  Session s({MakeCard({{kLastName, "ADAMS"}})});
  s.dialer = &dialer;
  AddStartKeys(s.con);
  s.con.AddText("A6175550142\t2125550199\tSMITH\r");
  s.con.AddText("THA ");  // local call: the last seven digits
  s.con.AddText("THC ");  // long distance: 1 and all ten
  ASSERT_EQ(s.Run(), std::nullopt);
  const std::string record = s.dir.Read("DBASE-01.REC");
  ASSERT_EQ(record.size(), 2 * kRecordSize);                                  // ADAMS and the new card
  EXPECT_EQ(record.substr(kRecordSize + 2, 24), "617-555-0142212-555-0199");  // behind RecNo
  EXPECT_EQ(s.screen().Text(7, 11, 12), "617-555-0142");
  EXPECT_EQ(s.screen().Text(7, 59, 12), "212-555-0199");
  EXPECT_EQ(bin.Logged(), "1\ntel:5550142\n1\ntel:16175550142\n");
}

// True while the process runs (or sleeps): it exists and is no zombie.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t end_of_name = line.rfind(')');
  return end_of_name != std::string::npos && line.compare(end_of_name, 4, ") Z ") != 0;
}

// Waits up to 20 s for the condition.
template <class F>
bool Within20s(F&& holds) {
  for (auto deadline = std::chrono::steady_clock::now() + 20s; !holds();) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// A failure is seen when the handler ends, not when the wait does; a handler
// still running when the wait is over is a call placed, left to run on.
TEST(TelephoneDialer, AFailingHandlerShowsTheDeviceBoxAndOneStillRunningCountsAsPlaced) {
  struct Case {
    const char* what;
    std::string body;  // empty: the handler does not exist
    std::chrono::milliseconds wait;
    bool placed;
  };
  const Case cases[] = {
      {"exits 1", "exit 1", 30s, false},
      {"does not exist", "", 30s, false},
      // Writes its process id beside itself (handler.pid), then runs far past the wait.
      {"runs past the wait", "echo $$ >\"$0.pid\"; exec sleep 30", 300ms, true},
  };
  for (const Case& c : cases) {
    DialerScripts bin;
    const std::string handler = c.body.empty() ? bin.dir.File("no-such-handler") : bin.Write("handler", c.body);
    DialerCall call("212-555-0100", 'C', handler, c.wait);
    CallWatch watch(call.s.con, bin);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(call.s.Run(), std::nullopt) << c.what;
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(watch.disconnect_box, c.placed) << c.what;
    EXPECT_EQ(watch.device_box, !c.placed) << c.what;
    EXPECT_FALSE(watch.fatal_box) << c.what;
    EXPECT_TRUE(call.BackOnTheCardScreen()) << c.what;
    if (!c.placed) {
      // Half the wait: no load stretches a failing run that far.
      EXPECT_LT(took, c.wait / 2) << c.what << ": the failure was seen only when the wait was over";
      continue;
    }
    // The program came back while the call went on: the handler runs yet.
    // It is ended here by its id, and its reaper takes it.
    ASSERT_TRUE(Within20s([&] { return bin.dir.Exists("handler.pid") && bin.dir.Read("handler.pid").ends_with('\n'); }))
        << c.what << ": the handler did not start";
    const pid_t pid = std::stoi(bin.dir.Read("handler.pid"));
    EXPECT_TRUE(Running(pid)) << c.what << ": the program waited for the handler to end";
    ::kill(pid, SIGKILL);
    EXPECT_TRUE(Within20s([&] { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }))
        << c.what << ": the handler was not reaped";
  }
}

// Runs a test step with the working folder changed, as the handler runs in
// the program's working folder.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& path) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~ScopedCwd() { std::filesystem::current_path(old_); }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path old_;
};

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST(TelephoneDialer, ShellCharactersInTheNumberReachTheHandlerOnlyAsDigits) {
  struct Case {
    const char* number;
    char type;
    const char* uri;
  };
  const Case cases[] = {
      {"; rm -rf c 5", 'A', "tel:5"},
      {"$(touch t)12", 'C', "tel:112"},
      {"`touch u`34", 'B', "tel:134"},
      {"touch v&|555", 'A', "tel:555"},
  };
  TempDir work;
  work.Write("c", "canary");
  ScopedCwd cwd(work.path());
  for (const Case& c : cases) {
    DialerScripts bin;
    const std::string recorder = bin.Recorder();
    DialerCall call(c.number, c.type, recorder);
    CallWatch watch(call.s.con, bin);
    ASSERT_EQ(call.s.Run(), std::nullopt) << c.number;
    EXPECT_EQ(bin.Logged(), "1\n" + std::string(c.uri) + "\n") << c.number;
    EXPECT_TRUE(watch.disconnect_box) << c.number;
    EXPECT_EQ(FilesIn(bin.dir.path()), (std::set<std::string>{"record-call", "calls.log"})) << c.number;
  }
  EXPECT_EQ(FilesIn(work.path()), std::set<std::string>{"c"});  // nothing ran there
  EXPECT_EQ(work.Read("c"), "canary");
}

// The program itself, on a terminal, with ORVAN_DIALER in its environment.
TEST(TelephoneDialer, OrvanDialerReachesTheProgramOnATerminal) {
  DialerScripts bin;
  const std::string recorder = bin.Recorder();
  TempDir dir;
  dir.Write("DBASE-01.REC",
            CardFileBytes({MakeCard({{kHomePhone, "212-555-0100"}, {kLastName, "SMITH"}, {kFirstName, "JOHN"}})}));
  PtyOptions opt = QuietRunIn(dir.path());
  opt.env.push_back("ORVAN_DIALER=" + recorder);
  PtyProcess run({ORVAN_BINARY}, opt);
  run.Send(" S ");
  ASSERT_TRUE(run.WaitForOutput("SELECT A CARD", 10s)) << run.errors();
  run.Send("THC");
  ASSERT_TRUE(run.WaitForOutput("MODEM DISCONNECT INSTRUCTIONS", 10s)) << run.errors();
  EXPECT_EQ(bin.Logged(), "1\ntel:12125550100\n");
  run.Send(" ");     // ends the call: the card screen again
  run.Send("\x1b");  // ESC there: save and end
  ASSERT_TRUE(run.WaitForOutput("T H E   E N D", 10s)) << run.errors();
  run.Send(" ");
  EXPECT_EQ(run.Wait(10s), 0) << run.errors();
}

// The program on a terminal, T H C with a handler script that writes its
// process id first; the run stands at the confirmation line, the program
// waiting for the handler. The handler is stopped by its id at the end.
struct HandlerOnATerminal {
  explicit HandlerOnATerminal(std::string_view body)
      : handler(bin.Write("handler", "echo $$ > '" + bin.dir.File("pid") + "'\n" + std::string(body))) {
    dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kHomePhone, "212-555-0100"}, {kLastName, "SMITH"}}),
                                             MakeCard({{kLastName, "JONES"}})}));
    PtyOptions opt = QuietRunIn(dir.path());
    opt.env.push_back("ORVAN_DIALER=" + handler);
    run = std::make_unique<PtyProcess>(std::vector<std::string>{ORVAN_BINARY}, opt);
    run->Send(" S ");
    EXPECT_TRUE(run->WaitForOutput("SELECT A CARD", 10s)) << run->errors();
    run->Send("THC");
    EXPECT_TRUE(run->WaitForOutput("THE CALL PLACED WAS A LONG DISTANCE CALL", 10s)) << run->errors();
    EXPECT_TRUE(Eventually([&] { return bin.dir.Exists("pid"); })) << "the handler did not start";
  }
  ~HandlerOnATerminal() {
    if (bin.dir.Exists("pid")) ::kill(std::stoi(bin.dir.Read("pid")), SIGKILL);
  }
  // Waits up to 10 s for the condition.
  template <class F>
  static bool Eventually(F&& holds) {
    for (auto deadline = std::chrono::steady_clock::now() + 10s; !holds();) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  DialerScripts bin;
  TempDir dir;
  std::string handler;
  std::unique_ptr<PtyProcess> run;
};

// The handler has no controlling terminal: it cannot write over the screen
// through /dev/tty, and a read of /dev/tty fails at once instead of stopping
// it until the wait is over.
TEST(TelephoneDialer, TheHandlerCannotReachTheProgramsTerminal) {
  const DialerScripts logs;
  HandlerOnATerminal t("echo OVER-THE-SCREEN > /dev/tty\nread x < /dev/tty\necho went on > '" + logs.Log() + "'");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(t.run->WaitForOutput("MODEM DISCONNECT INSTRUCTIONS", 10s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the handler was stopped until the wait ran out";
  EXPECT_TRUE(t.Eventually([&] { return logs.Logged() == "went on\n"; })) << "the handler did not go on";
  EXPECT_EQ(t.run->output().find("OVER-THE-SCREEN"), std::string::npos) << "the handler wrote to the terminal";
}

// Keys typed while the program waits for the handler are dropped: here they
// would have closed the disconnect box and deleted a card unseen.
TEST(TelephoneDialer, KeysTypedDuringTheHandlersWaitAreDropped) {
  HandlerOnATerminal t("sleep 1");
  t.run->Send(" DY");
  ASSERT_TRUE(t.run->WaitForOutput("MODEM DISCONNECT INSTRUCTIONS", 10s)) << t.run->errors();
  ASSERT_TRUE(t.run->WaitUntilIdle(10s));
  const std::string after_box = t.run->output().substr(t.run->output().rfind("MODEM DISCONNECT INSTRUCTIONS"));
  EXPECT_EQ(after_box.find("DELETE"), std::string::npos) << "a key typed during the wait acted";
  t.run->Send(" ");     // ends the call
  t.run->Send("\x1b");  // ESC: save and end
  ASSERT_TRUE(t.run->WaitForOutput("T H E   E N D", 10s)) << t.run->errors();
  t.run->Send(" ");
  EXPECT_EQ(t.run->Wait(10s), 0) << t.run->errors();
  EXPECT_EQ(RecordsOf(t.dir.Read("DBASE-01.REC")).size(), 2u) << "a card was deleted";
}

// SIGTERM while the program waits for the handler ends it at once, as at
// any other wait.
TEST(TelephoneDialer, ASignalDuringTheHandlersWaitEndsTheProgramAtOnce) {
  HandlerOnATerminal t("exec sleep 30");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(t.run->pid(), SIGTERM), 0);
  EXPECT_EQ(t.run->Wait(5s), 128 + SIGTERM) << t.run->errors();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

}  // namespace
}  // namespace orvan::test
