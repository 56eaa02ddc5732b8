/*
 * Runs ListenForCalls on its own thread against a StandInModem and checks the call lines, the
 * errors, the exit status and the port settings left behind. RingRun writes a TEL-OPT.DAT into a
 * temporary folder, points port 1 at the modem and collects both output streams in SharedText,
 * whose lock lets the test wait for lines while the listener writes. A test that sends calls first
 * waits for the caller ID command, then ends the run with Stop; where the listener should end by
 * itself, it uses Join.
 */
#include "callers/ring.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "callers/testing/stand_in_modem.h"
#include "cards/testing/card_fixtures.h"
#include "files/io_error.h"
#include "tests/support/temp_dir.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

// Text written from the listener's thread, read by the test's.
class SharedText : public std::streambuf {
 public:
  std::string Text() {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }
  // Waits until the text holds `n` lines.
  bool WaitForLines(size_t n, std::chrono::milliseconds limit) {
    // Counts newlines, so a line still being written does not count. False when the limit passes
    // first.
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return std::count(text_.begin(), text_.end(), '\n') >= long(n); });
  }

 protected:
  // No put area is set, so each character written comes through here. Returning eof would mean
  // failure, and the listener would stop with a write error.
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    std::lock_guard<std::mutex> lock(mutex_);
    text_.push_back(traits_type::to_char_type(c));
    changed_.notify_all();
    return c;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string text_;
};

// The numbers differ in form: with hyphens, with parentheses, and 555-0199 without an area code.
// NOTE has its number only in the information field, where a call is expected not to match it.
std::vector<CardRecord> Cards() {
  return {
      MakeCard({{kLastName, "SMITH"}, {kFirstName, "JOHN"}, {kMiddleInitial, "Q"}, {kHomePhone, "617-555-0142"}}),
      MakeCard({{kLastName, "DOE"}, {kFirstName, "JANE"}, {kWorkPhone, "(212)5550100"}}),
      MakeCard({{kLastName, "JONES"}, {kFirstName, "MARY"}, {kHomePhone, "555-0199"}, {kWorkPhone, "617-555-0100"}}),
      MakeCard({{kLastName, "NOTE"}, {kInformation, "617-555-0177"}}),
  };
}

// orvan-cards ring in a thread of the test, on the stand-in modem as port 1.
class RingRun {
 public:
  // com2 names a file that is never created, so opening port 2 fails. The streams can take the
  // buffers' addresses because out_text_ and err_text_ are declared, and so built, before them.
  explicit RingRun(StandInModem& modem, callers::RingOptions o = {}) : out_(&out_text_), err_(&err_text_) {
    dir_.Write("TEL-OPT.DAT", "\"1\",\"2400\",\"ATDT\"\r\n");
    o.dir = dir_.path();
    o_ = o;
    serial_.com1 = modem.path();
    serial_.com2 = dir_.File("no-port-2");
    if (::pipe(stop_) != 0) throw std::runtime_error("pipe");
  }
  ~RingRun() {
    // The thread must be joined before the pipe is closed and the members it uses are destroyed.
    // This also ends the listener when a failed ASSERT leaves a test early.
    Stop();
    ::close(stop_[0]);
    ::close(stop_[1]);
  }

  void Start() {
    listener_ = std::thread([this] {
      // The thread reads the options, the ports and the folder from this object, so a test changes
      // them before Start. status_ is read only after a join.
      status_ = callers::ListenForCalls(
          o_, serial_, [this] { return cards; }, out_, err_, stop_[0]);
    });
  }
  // Ends the listening as a signal does; its exit status.
  int Stop() {
    // Once joined, the listener is left alone, so a second Stop, or the destructor after Join,
    // returns the same status. The read end stays open until the destructor, so the byte can be
    // written even when the listener has ended by itself.
    if (listener_.joinable()) {
      [[maybe_unused]] const ssize_t n = ::write(stop_[1], "q", 1);
      listener_.join();
    }
    return status_;
  }
  // Waits for the listener to end by itself.
  int Join() {
    // Has no time limit, and may not follow a Stop or another Join: joining a thread that is not
    // joinable throws.
    listener_.join();
    return status_;
  }

  // The lines printed, each without its time (checked to be one).
  std::vector<std::string> Lines() {
    static const std::regex kLine(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  (.*)$)");
    std::vector<std::string> lines;
    std::istringstream in(out_text_.Text());
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      // A line of another form is kept with a mark, so that the test's comparison fails and shows
      // it.
      lines.push_back(std::regex_match(line, m, kLine) ? m[1].str() : "NOT A CALL LINE: " + line);
    }
    return lines;
  }
  bool WaitForLines(size_t n) { return out_text_.WaitForLines(n, 20s); }
  std::string errors() { return err_text_.Text(); }
  TempDir& dir() { return dir_; }
  SerialOptions& serial() { return serial_; }

  std::vector<CardRecord> cards = Cards();

 private:
  TempDir dir_;
  callers::RingOptions o_;
  SerialOptions serial_;
  SharedText out_text_, err_text_;
  std::ostream out_, err_;
  int stop_[2] = {-1, -1};
  std::thread listener_;
  // Until a run has ended this is neither of the listener's statuses, 0 and 1.
  int status_ = -1;
};

TEST(Ring, EachCallIsToldAsItRingsWithTheCardItIsOn) {
  StandInModem modem;
  RingRun run(modem);
  run.Start();
  // The modem records a command after sending its reply, so calls sent from here on follow the OK
  // in the stream.
  ASSERT_TRUE(modem.WaitForCommand("AT+VCID=1", 20s)) << run.errors();
  struct Call {
    const char* bytes;
    const char* told;
  };
  // 16175550142 is printed as sent, yet matches the card without the leading 1. The network's name
  // is shown only when no card matches: DOE JANE gives way to the card, WIRELESS CALLER follows
  // "not in the cards".
  const Call calls[] = {
      // A ring alone makes a call of its own only after the last call is
      // over; the calls with caller ID that follow are told by it.
      {"RING\r\nRING\r\n", "no number  not in the cards"},
      {"RING\r\nDATE = 1221\r\nTIME = 1405\r\nNMBR = 6175550142\r\nNAME = SMITH JOHN\r\nRING\r\n",
       "6175550142  SMITH, JOHN Q (home)"},
      {"RING\r\nNMBR = 16175550142\r\nRING\r\n", "16175550142  SMITH, JOHN Q (home)"},
      {"RING\r\nNMBR = 2125550100\r\nNAME = DOE JANE\r\nRING\r\n", "2125550100  DOE, JANE (work)"},
      {"RING\r\nNMBR = 6175550199\r\nRING\r\n", "6175550199  JONES, MARY (home)"},
      {"RING\r\nNMBR = 6175550177\r\nNAME = WIRELESS CALLER\r\nRING\r\n",
       "6175550177  not in the cards: WIRELESS CALLER"},
      {"RING\r\nNMBR = 3105550123\r\nRING\r\n", "3105550123  not in the cards"},
      {"RING\r\nNMBR = P\r\nNAME = P\r\nRING\r\n", "private  not in the cards: private"},
      {"RING\r\nNMBR = O\r\nNAME = O\r\nRING\r\n", "out of area  not in the cards: out of area"},
  };
  std::vector<std::string> told;
  for (const Call& c : calls) {
    modem.Send(c.bytes);
    told.emplace_back(c.told);
    ASSERT_TRUE(run.WaitForLines(told.size())) << c.told;
    // The rest of the call rings on; the next call comes after it.
    modem.Send("RING\r\n");
    run.cards = Cards();  // read again for every call
  }
  EXPECT_EQ(run.Stop(), 0);
  // Equal lists also show that the extra ring after each call printed no line of its own.
  EXPECT_EQ(run.Lines(), told);
  EXPECT_EQ(modem.Commands(), std::vector<std::string>{"AT+VCID=1"});  // no ATH, no ATA: nothing hung up
}

TEST(Ring, TheOlderCallerIdCommandIsTriedAndAModemWithoutCallerIdIsRefused) {
  {
    StandInModem modem;
    // Only the first command is refused; a command with no reply set gets OK, so listening starts
    // on the second.
    modem.Reply("AT+VCID=1", "ERROR");
    RingRun run(modem);
    run.Start();
    ASSERT_TRUE(modem.WaitForCommand("AT#CID=1", 20s)) << run.errors();
    modem.Call("6175550142", "SMITH JOHN");
    ASSERT_TRUE(run.WaitForLines(1));
    EXPECT_EQ(run.Stop(), 0);
    EXPECT_EQ(run.Lines(), std::vector<std::string>{"6175550142  SMITH, JOHN Q (home)"});
  }
  {
    StandInModem modem;
    modem.Reply("AT+VCID=1", "ERROR");
    modem.Reply("AT#CID=1", "ERROR");
    const termios before = modem.Settings();
    RingRun run(modem);
    run.Start();
    EXPECT_EQ(run.Join(), 1);
    EXPECT_EQ(run.errors(), "orvan-cards: serial " + modem.path() +
                                ": the modem has no caller ID: it answered ERROR to AT+VCID=1 and AT#CID=1\n");
    const termios after = modem.Settings();
    EXPECT_EQ(cfgetospeed(&before), cfgetospeed(&after));
  }
  {
    StandInModem modem;
    modem.Reply("AT+VCID=1", "");  // no answer at all
    callers::RingOptions o;
    // Printed in seconds: 200 / 1000 gives the "0.2 s" of the message.
    o.reply_wait = 200ms;
    RingRun run(modem, o);
    run.Start();
    EXPECT_EQ(run.Join(), 1);
    // Silence ends the attempt at the first command: unlike an ERROR, a timeout does not move on
    // to AT#CID=1.
    EXPECT_EQ(run.errors(),
              "orvan-cards: serial " + modem.path() + ": the modem does not answer AT+VCID=1 (no reply in 0.2 s)\n");
  }
}

TEST(Ring, AModemThatGoesAwayInTheMiddleOfACallEndsTheListening) {
  StandInModem modem;
  RingRun run(modem);
  run.Start();
  ASSERT_TRUE(modem.WaitForCommand("AT+VCID=1", 20s));
  modem.Send("RING\r\nDATE = 1221\r\nTIME = 1405\r\nNMBR = 6175550142\r\nNAME = SMITH JOHN\r\n");
  // The call is told from its data, without a second ring. The flush when the modem goes must not
  // tell it again.
  ASSERT_TRUE(run.WaitForLines(1));
  modem.GoAway();  // between the rings
  EXPECT_EQ(run.Join(), 1);
  EXPECT_EQ(run.Lines(), std::vector<std::string>{"6175550142  SMITH, JOHN Q (home)"});
  // EIO, or the end of a hung-up line, by the kernel's timing.
  EXPECT_TRUE(
      std::regex_search(run.errors(), std::regex("\norvan-cards: serial " + modem.path() +
                                                 ": read: (Input/output error|hung up) \\(the modem went away\\)\n$")))
      << run.errors();
}

TEST(Ring, LineNoiseTellsNoCallAndLosesNone) {
  StandInModem modem;
  RingRun run(modem);
  run.Start();
  ASSERT_TRUE(modem.WaitForCommand("AT+VCID=1", 20s));
  // The length 10 is given because the NULs would otherwise end the text. Of the 4000 tildes the
  // listener keeps 256, its kLongestLine, and drops the rest. The literal is split after \x02
  // because the hex escape would take in the digits 34.
  modem.Send(std::string("\xff\xfe\0\0R\x01NG\r\n", 10) + std::string(4000, '~') +
             "\r\nNMBR = 12\x02"
             "34\r\n");
  // A RING cut in two by a line end, bare line ends, which the splitter skips, and a NAME with a
  // control byte inside. The split after \x1b keeps the A out of the escape.
  modem.Send(
      "RI\r\nNG\r\n\n\n\rN\x1b"
      "AME = [2J\r\nNAME\r\n");
  modem.Call("6175550142", "SMITH \x1b[31mJOHN");
  ASSERT_TRUE(run.WaitForLines(1));
  EXPECT_EQ(run.Stop(), 0);
  // The first call's line: the name the network sent has lost its control
  // characters, and the noise before it made no call of its own.
  EXPECT_EQ(run.Lines(), std::vector<std::string>{"6175550142  SMITH, JOHN Q (home)"});
  modem.Send("RING\r\n");
}

TEST(Ring, ExecGetsTheNumberAndTheRestOfTheLineAsTwoArgumentsWithoutAShell) {
  StandInModem modem;
  callers::RingOptions o;
  TempDir bin;
  const std::string log = bin.File("args.log");
  o.exec = bin.WriteScript("notify", "printf '%s|%s|%s\\n' \"$#\" \"$1\" \"$2\" >> '" + log + "'");
  RingRun run(modem, o);
  run.Start();
  ASSERT_TRUE(modem.WaitForCommand("AT+VCID=1", 20s));
  modem.Call("6175550142", "SMITH JOHN");
  modem.Send("RING\r\n");
  // The quotes, the backquotes and the $( ) must reach the program unchanged; a shell reading them
  // as code would have run touch and id.
  modem.Call("3105550123", "$(touch PWNED); `id` \"x\" 'y'");
  ASSERT_TRUE(run.WaitForLines(2));
  // The programs run side by side, each appending its line when it runs.
  const std::vector<std::string> expected = {
      "2|3105550123|not in the cards: $(touch PWNED); `id` \"x\" 'y'",
      "2|6175550142|SMITH, JOHN Q (home)",
  };
  // The line of a call is printed before its program starts, so the log is read again every 10 ms
  // for up to 20 s. The programs may finish in either order, hence the sorting; expected is
  // written in sorted order.
  std::vector<std::string> got;
  for (auto deadline = std::chrono::steady_clock::now() + 20s;
       got != expected && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
    got.clear();
    std::istringstream lines(bin.Exists("args.log") ? bin.Read("args.log") : "");
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    std::sort(got.begin(), got.end());
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(run.Stop(), 0);
  EXPECT_FALSE(bin.Exists("PWNED"));
  EXPECT_FALSE(run.dir().Exists("PWNED"));
}

TEST(Ring, AProgramOfExecThatCannotStartIsSaidForTheCallAndTheListeningGoesOn) {
  StandInModem modem;
  callers::RingOptions o;
  o.exec = "/nonexistent-orvan-notify";
  RingRun run(modem, o);
  run.Start();
  ASSERT_TRUE(modem.WaitForCommand("AT+VCID=1", 20s));
  modem.Call("6175550142", "");
  modem.Send("RING\r\n");
  modem.Call("2125550100", "");
  ASSERT_TRUE(run.WaitForLines(2));
  EXPECT_EQ(run.Stop(), 0);
  const std::string refusal =
      "orvan-cards: ring --exec: cannot start /nonexistent-orvan-notify: No such file or directory\n";
  // Read after Stop has joined the listener: the second refusal comes after the second call line,
  // so it could still be missing when WaitForLines returns.
  const std::string errors = run.errors();
  size_t refusals = 0;
  for (size_t at = errors.find(refusal); at != std::string::npos; at = errors.find(refusal, at + 1)) ++refusals;
  EXPECT_EQ(refusals, 2u) << errors;
}

// The port as a terminal program left it (cooked, echoing, 9600 baud):
// raw 8N1 at TEL-OPT.DAT's speed while ring listens, as it was after.
TEST(Ring, ThePortGetsBackTheSettingsItHadHoweverTheListeningEnds) {
  // Returns the settings read back from the port, not those asked for, so the later comparison is
  // with what the terminal really held.
  auto found_state = [](StandInModem& modem) {
    termios t = modem.Settings();
    t.c_lflag |= ICANON | ECHO | ISIG;
    t.c_oflag |= OPOST | ONLCR;
    cfsetspeed(&t, B9600);
    ::tcsetattr(modem.port(), TCSANOW, &t);
    return modem.Settings();
  };
  auto same = [](const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           cfgetospeed(&a) == cfgetospeed(&b) && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
  };
  for (const char* end : {"stopped", "refused by a modem without caller ID"}) {
    StandInModem modem;
    const bool stopped = std::string(end) == "stopped";
    if (!stopped) modem.Reply("AT+VCID=1", "ERROR"), modem.Reply("AT#CID=1", "ERROR");
    const termios before = found_state(modem);
    RingRun run(modem);
    run.Start();
    ASSERT_TRUE(modem.WaitForCommand("AT+VCID=1", 20s));
    if (stopped) {
      termios during = modem.Settings();
      EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B2400));
      EXPECT_EQ(during.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
      EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
      EXPECT_EQ(run.Stop(), 0);
    } else {
      EXPECT_EQ(run.Join(), 1);
    }
    // Stop and Join return only after the Listener, and the port it owns, has been destroyed.
    EXPECT_TRUE(same(modem.Settings(), before)) << end;
  }
}

TEST(Ring, ACallAndAListenerRefuseEachOtherThePortNamingWhoHasIt) {
  StandInModem modem;
  SerialOptions serial;
  serial.com1 = modem.path();
  {
    // orvan placing a call holds the port: ring is refused and touches nothing.
    TermiosSerialPorts ports(serial);
    std::unique_ptr<SerialLine> call = ports.Open("COM1:2400,N,8,1");
    // Taken while the call holds the port: the refused listener must leave its speed alone and
    // send no command.
    const termios held = modem.Settings();
    RingRun run(modem);
    run.Start();
    EXPECT_EQ(run.Join(), 1);
    EXPECT_EQ(run.errors(), "orvan-cards: serial " + modem.path() + ": " + kModemInUseByCall + "\n");
    const termios after = modem.Settings();
    EXPECT_EQ(cfgetospeed(&held), cfgetospeed(&after));
    EXPECT_EQ(modem.Commands(), std::vector<std::string>{});
    call->Close();
  }
  RingRun run(modem);
  run.Start();
  ASSERT_TRUE(modem.WaitForCommand("AT+VCID=1", 20s));
  {
    // While ring listens, a call and a second ring are refused.
    TermiosSerialPorts ports(serial);
    try {
      ports.Open("COM1:2400,N,8,1");
      ADD_FAILURE() << "a call opened the port ring listens on";
    } catch (const IoError& e) {
      EXPECT_EQ(e.number(), err::kDeviceFault);
      EXPECT_EQ(std::string(e.what()), "serial " + modem.path() + ": " + kModemInUseByListener);
    }
    RingRun second(modem);
    second.Start();
    EXPECT_EQ(second.Join(), 1);
    EXPECT_EQ(second.errors(), "orvan-cards: serial " + modem.path() + ": " + kModemInUseByListener + "\n");
  }
  // The first listener still hears its calls.
  modem.Call("6175550142", "");
  ASSERT_TRUE(run.WaitForLines(1));
  // Waits until the port is given back; before that, the open below would be refused.
  EXPECT_EQ(run.Stop(), 0);
  // And once it has ended, a call gets the port.
  TermiosSerialPorts ports(serial);
  EXPECT_NO_THROW(ports.Open("COM1:2400,N,8,1")->Close());
}

TEST(Ring, AMissingPortOrSettingsFileIsNamedWithTheReason) {
  StandInModem modem;
  {
    RingRun run(modem);
    // Set before Start, when no thread reads it yet; nothing creates this file.
    run.serial().com1 = run.dir().File("ttyACM-gone");
    run.Start();
    EXPECT_EQ(run.Join(), 1);
    EXPECT_EQ(run.errors(),
              "orvan-cards: serial " + run.dir().File("ttyACM-gone") + ": open: No such file or directory\n");
  }
  {
    callers::RingOptions o;
    o.port = 2;  // in place of TEL-OPT.DAT's port 1
    RingRun run(modem, o);
    run.Start();
    EXPECT_EQ(run.Join(), 1);
    EXPECT_EQ(run.errors(),
              "orvan-cards: serial " + run.dir().File("no-port-2") + ": open: No such file or directory\n");
  }
  {
    RingRun run(modem);
    run.dir().Write("TEL-OPT.DAT", "\"1\",\"14400\",\"ATDT\"\r\n");
    run.Start();
    EXPECT_EQ(run.Join(), 1);
    EXPECT_NE(run.errors().find("speed 14400 is not one a port takes"), std::string::npos) << run.errors();
  }
  {
    RingRun run(modem);
    ::unlink(run.dir().File("TEL-OPT.DAT").c_str());
    run.Start();
    EXPECT_EQ(run.Join(), 1);
    EXPECT_NE(run.errors().find("TEL-OPT.DAT"), std::string::npos) << run.errors();
  }
  // Each run above failed before a command could reach the modem.
  EXPECT_EQ(modem.Commands(), std::vector<std::string>{});
}

}  // namespace
}  // namespace orvan::test
