// orvan-cards who and ring as programs: a softphone's hook script and a
// modem on the line put names to numbers, ring ends on its signals with the
// port as it was, and ring and orvan's T command refuse each other the
// modem, each naming the other.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "callers/testing/stand_in_modem.h"
#include "devices/serial_termios.h"
#include "tests/support/harness.h"
#include "tests/support/pty_runner.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

// The cards keep their numbers in different ways: with an area code, without a blank after it,
// local digits alone, international, and, for NOTE, in the information text, where a lookup must
// not find it. The 555-0199 of JONES has to answer to 617-555-0199 but not to 212-555-0199.
std::vector<CardRecord> Cards() {
  return {
      MakeCard({{kLastName, "SMITH"}, {kFirstName, "JOHN"}, {kMiddleInitial, "Q"}, {kHomePhone, "617-555-0142"}}),
      MakeCard({{kLastName, "DOE"}, {kFirstName, "JANE"}, {kWorkPhone, "(212)5550100"}}),
      MakeCard({{kLastName, "JONES"}, {kFirstName, "MARY"}, {kHomePhone, "555-0199"}, {kWorkPhone, "617-555-0100"}}),
      MakeCard({{kLastName, "KLEIN"}, {kFirstName, "UWE"}, {kHomePhone, "+4930123456"}}),
      MakeCard({{kLastName, "NOTE"}, {kInformation, "617-555-0177"}}),
  };
}

// A folder with the cards and TEL-OPT.DAT (port 1, 2400 baud).
struct CardFolder {
  CardFolder() {
    dir.Write("DBASE-01.REC", CardFileBytes(Cards()));
    dir.Write("TEL-OPT.DAT", "\"1\",\"2400\",\"ATDT\"\r\n");
  }
  TempDir dir;
};

PtyOptions RunWith(const CardFolder& f, const StandInModem& modem) {
  PtyOptions opt = QuietRunIn(f.dir.path());
  opt.env.emplace_back("ORVAN_COM1=" + modem.path());
  opt.env.emplace_back("LC_ALL=C");
  opt.env.emplace_back("LANG=en_US.UTF-8");
  return opt;
}

// The hook of the guide, as the guide gives it.
std::string GuideHook() {
  std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/doc/guide/callers.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string guide = text.str();
  const size_t start = guide.find("```sh\n#!/bin/sh\n# softphone-hook");
  const size_t end = guide.find("```\n", start + 6);
  // Without the opening fence start is npos, and start + 6 wraps round to 5; the second search
  // then finds nothing of use and is dropped here. A guide that can't be opened reads as empty
  // text and ends the same way.
  if (start == std::string::npos || end == std::string::npos) return "";
  // The 6 skips the opening fence and its line end, so the script begins with #!, which must be
  // its first two bytes.
  return guide.substr(start + 6, end - start - 6);
}

// The same numbers go two ways: the hook runs once for each, then a single ring process takes them
// all as calls. The international rows cross over: +49 30 123456 is called in as 0114930123456,
// and 011 49 30 123456 as +4930123456; both must reach KLEIN.
TEST(CallerLookup, TheGuidesSoftphoneHookAndAModemPutTheRightNameToEachNumber) {
  struct Number {
    const char* written;  // as a softphone hands it to its hook
    const char* sent;     // as the modem's caller ID sends it
    const char* name;     // the hook's answer: the name, or the number itself
  };
  const Number numbers[] = {
      {"(617) 555-0142", "6175550142", "SMITH, JOHN Q (home)"},
      {"+1 617 555 0142", "16175550142", "SMITH, JOHN Q (home)"},
      {"sip:+12125550100@pbx.example.com", "2125550100", "DOE, JANE (work)"},
      {"617.555.0199", "6175550199", "JONES, MARY (home)"},
      {"+49 30 123456", "0114930123456", "KLEIN, UWE (home)"},
      {"011 49 30 123456", "+4930123456", "KLEIN, UWE (home)"},
      {"617-555-0177", "6175550177", ""},
      {"212-555-0199", "2125550199", ""},
  };
  CardFolder f;
  const std::string hook_text = GuideHook();
  ASSERT_NE(hook_text, "") << "no hook in doc/guide/callers.md";
  const std::string hook = f.dir.WriteScript("softphone-hook", hook_text);
  for (const Number& n : numbers) {
    PtyOptions opt = QuietRunIn(f.dir.path());
    opt.env.emplace_back("ORVAN_DIR=" + f.dir.path());
    opt.env.emplace_back("PATH=" + std::string(ORVAN_BUILD_DIR) + ":/usr/bin:/bin");
    opt.env.emplace_back("LC_ALL=C");
    opt.env.emplace_back("LANG=en_US.UTF-8");
    PtyProcess run({"/bin/sh", hook, n.written}, opt);
    EXPECT_EQ(run.Wait(20s), 0) << n.written;
    const std::string expected = *n.name ? n.name : n.written;
    // The terminal turns the line end into CR LF; text compared from standard error keeps its
    // plain LF.
    EXPECT_EQ(run.output(), expected + "\r\n") << n.written;
  }

  StandInModem modem;
  PtyProcess ring({ORVAN_CARDS_BINARY, "ring"}, RunWith(f, modem));
  // This command shows that ring has the port open and is setting up caller ID; a call made
  // earlier could be lost.
  ASSERT_TRUE(modem.WaitForCommand("AT+VCID=1", 20s)) << ring.errors();
  for (const Number& n : numbers) {
    modem.Call(n.sent, "");
    // The two blanks in front fix where the number starts, so 6175550142 can't be matched by the
    // tail of 16175550142.
    const std::string told = std::string("  ") + n.sent + "  " + (*n.name ? n.name : "not in the cards") + "\r\n";
    EXPECT_TRUE(ring.WaitForOutput(told, 20s)) << told << ring.output();
    modem.Send("RING\r\n");
  }
  ::kill(ring.pid(), SIGTERM);
  EXPECT_EQ(ring.Wait(20s), 0);
}

TEST(CallerLookup, ANumberOnNoCardIsStatusOneWithOneLineOnStandardError) {
  CardFolder f;
  PtyProcess run({ORVAN_CARDS_BINARY, "who", "212-555-0199"}, QuietRunIn(f.dir.path()));
  EXPECT_EQ(run.Wait(20s), 1);
  EXPECT_EQ(run.output(), "");
  EXPECT_EQ(run.errors(), "orvan-cards: who: 212-555-0199 is not in the cards\n");
}

TEST(RingProgram, EndsOnItsSignalsHangingNothingUpWithThePortAsItWas) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    CardFolder f;
    StandInModem modem;
    termios before = modem.Settings();
    // Line editing, echo and 9600 baud are set beforehand because ring works at 2400: a port left
    // as ring used it would differ from this.
    before.c_lflag |= ICANON | ECHO;
    cfsetspeed(&before, B9600);
    ASSERT_EQ(::tcsetattr(modem.port(), TCSANOW, &before), 0);
    // Read back, because tcsetattr reports success even when it could make just some of the
    // changes.
    before = modem.Settings();
    PtyProcess ring({ORVAN_CARDS_BINARY, "ring"}, RunWith(f, modem));
    ASSERT_TRUE(modem.WaitForCommand("AT+VCID=1", 20s)) << ring.errors();
    // The modem sends a name of its own with the number; the line expected next carries the card's
    // name instead.
    modem.Call("6175550142", "SMITH JOHN");
    ASSERT_TRUE(ring.WaitForOutput("  6175550142  SMITH, JOHN Q (home)\r\n", 20s)) << ring.output();
    ::kill(ring.pid(), signal);
    EXPECT_EQ(ring.Wait(20s), 0) << signal;
    const termios after = modem.Settings();
    EXPECT_EQ(after.c_lflag, before.c_lflag) << signal;
    EXPECT_EQ(after.c_iflag, before.c_iflag) << signal;
    EXPECT_EQ(after.c_oflag, before.c_oflag) << signal;
    EXPECT_EQ(after.c_cflag, before.c_cflag) << signal;
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before)) << signal;
    // The whole list is compared, so a hang-up command sent on the way out would fail here.
    EXPECT_EQ(modem.Commands(), std::vector<std::string>{"AT+VCID=1"}) << signal;
    EXPECT_EQ(ring.errors(),
              "orvan-cards: listening for calls on " + modem.path() + " (COM1:2400,N,8,1), caller ID on\n")
        << signal;
  }
}

// The card program's T command on the port ring listens on: the device box
// at once, and its cause on standard error at the end; no dial line sent.
TEST(RingProgram, TheCardProgramsCallGetsTheDeviceBoxWhileRingListens) {
  CardFolder f;
  StandInModem modem;
  PtyProcess ring({ORVAN_CARDS_BINARY, "ring"}, RunWith(f, modem));
  ASSERT_TRUE(modem.WaitForCommand("AT+VCID=1", 20s)) << ring.errors();

  PtyProcess orvan({ORVAN_BINARY}, RunWith(f, modem));
  // Keys go one at a time, each once the program has come to rest after the last. A failed ASSERT
  // leaves the lambda alone, not the test, so the checks of the output after each press are what
  // stop it.
  auto press = [&](std::string_view keys) {
    for (char k : keys) {
      orvan.Send(std::string(1, k));
      ASSERT_TRUE(orvan.WaitUntilIdle(20s)) << "key " << k;
    }
  };
  press(" S ");
  ASSERT_TRUE(orvan.WaitForOutput("TO SELECT A CARD", 20s)) << orvan.errors();
  press("THA");
  ASSERT_TRUE(orvan.WaitForOutput("UNABLE TO MAKE CALL", 20s));
  press(" \x1b");
  ASSERT_TRUE(orvan.WaitForOutput("T H E   E N D", 20s)) << orvan.errors();
  // Sent without press: this key ends the program, so there is no later idle state to wait for.
  orvan.Send(" ");
  EXPECT_EQ(orvan.Wait(20s), 0);
  EXPECT_EQ(orvan.errors(), "orvan: serial " + modem.path() + ": the modem is in use by orvan-cards ring (1 time)\n");
  EXPECT_EQ(modem.Commands(), std::vector<std::string>{"AT+VCID=1"});  // no dial line

  // ring listens on.
  modem.Call("2125550100", "");
  // A call arriving after the refused attempt shows that ring kept the port and can still read
  // from it.
  EXPECT_TRUE(ring.WaitForOutput("  2125550100  DOE, JANE (work)\r\n", 20s)) << ring.output();
  ::kill(ring.pid(), SIGTERM);
  EXPECT_EQ(ring.Wait(20s), 0);
}

TEST(RingProgram, IsRefusedWhileTheCardProgramPlacesACall) {
  CardFolder f;
  StandInModem modem;
  PtyProcess orvan({ORVAN_BINARY}, RunWith(f, modem));
  auto press = [&](std::string_view keys) {
    for (char k : keys) {
      orvan.Send(std::string(1, k));
      ASSERT_TRUE(orvan.WaitUntilIdle(20s)) << "key " << k;
    }
  };
  press(" S ");
  ASSERT_TRUE(orvan.WaitForOutput("TO SELECT A CARD", 20s)) << orvan.errors();
  press("THA");
  ASSERT_TRUE(orvan.WaitForOutput("MODEM DISCONNECT INSTRUCTIONS", 20s));  // the port is held for the call
  // Taken during the call, to compare after ring is refused: c_cflag holds the character size and
  // parity, which a second program setting up the port could change under the call.
  const termios held = modem.Settings();

  PtyProcess ring({ORVAN_CARDS_BINARY, "ring"}, RunWith(f, modem));
  EXPECT_EQ(ring.Wait(20s), 1);
  EXPECT_EQ(ring.errors(), "orvan-cards: serial " + modem.path() + ": " + kModemInUseByCall + "\n");
  const termios after = modem.Settings();
  EXPECT_EQ(after.c_cflag, held.c_cflag);
  // The first card's home number is 617-555-0142, and the 617 is left out of what is dialled. A
  // caller ID command from ring would appear here as a second entry.
  EXPECT_EQ(modem.Commands(), std::vector<std::string>{"ATDT555-0142"});  // the dial line alone

  press(" ");  // disconnect
  press("\x1b");
  ASSERT_TRUE(orvan.WaitForOutput("T H E   E N D", 20s)) << orvan.errors();
  orvan.Send(" ");
  EXPECT_EQ(orvan.Wait(20s), 0);
}

}  // namespace
}  // namespace orvan::test
