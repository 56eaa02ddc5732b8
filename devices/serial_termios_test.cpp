/*
 * Exercises opening, sending on and releasing a termios port without a real modem. A
 * pseudo-terminal plays COM1: the code under test opens its slave side, and the tests read back
 * what was sent and which settings the device has. Where DTR, RTS, DSR or CTS matter,
 * FakeModemLines replaces the system's modem lines, so a test can drop an input and see the order
 * of raising and lowering. Failures are compared by IoError number through ErrorOf.
 */
#include "devices/serial_termios.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <vector>

#include "devices/system_devices.h"
#include "files/io_error.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_dir.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

// Modem lines played by the test: which inputs are up, and what was asked.
class FakeModemLines : public ModemLines {
 public:
  // Both up by default, so the waits of Open and SendLine end at their first look. A test may
  // change this while a port is open, because the port shares this object.
  int inputs = TIOCM_DSR | TIOCM_CTS;
  std::vector<std::string> calls;
  // Not recorded in calls: the number of polls depends on timing, and the expected lists would
  // vary.
  int Get(int, int* bits) override {
    *bits = inputs;
    return 0;
  }
  int Raise(int, int bits) override {
    calls.push_back("raise " + Names(bits));
    return 0;
  }
  int Lower(int, int bits) override {
    calls.push_back("lower " + Names(bits));
    return 0;
  }

 private:
  static std::string Names(int bits) {
    // Both bits give "DTR+RTS", the form the expected lists use.
    return std::string(bits & TIOCM_DTR ? "DTR" : "") + (bits & TIOCM_RTS ? "+RTS" : "");
  }
};

// COM1 is the pseudo-terminal. The waits are cut from 10 s and 1 s so that time-out tests end
// quickly, while the 10 ms poll interval still fits several times into each.
SerialOptions OptionsFor(const PtyPair& pty, std::shared_ptr<ModemLines> lines = SystemModemLines()) {
  SerialOptions o;
  o.com1 = pty.slave_path();
  o.com2 = "/nonexistent-orvan-port/tty2";  // never a real port in the tests
  o.lines = std::move(lines);
  o.open_wait = 60ms;
  o.send_wait = 40ms;
  return o;
}

// Returns 0 when nothing was thrown, so success compares like an error number. Exceptions other
// than IoError pass through and fail the test.
int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const IoError& e) {
    return e.number();
  }
  return 0;
}

// Settings belong to the device and not to a descriptor, so a second open sees what the port under
// test has set. The port's flock does not stop this open, since it is only advisory.
termios SettingsOfDevice(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  termios t{};
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::tcgetattr(fd, &t), 0);
  ::close(fd);
  return t;
}

TEST(TermiosSerial, SendsTheLineWithACarriageReturnOnlyAtTheSpeedAnd8N1) {
  PtyPair pty;
  TermiosSerialPorts ports(OptionsFor(pty));  // a pty has no modem lines: no waits
  auto line = ports.Open("COM1:2400,N,8,1");
  line->SendLine("ATDT1(212)555-0100");
  EXPECT_EQ(pty.ReadAvailable(), "ATDT1(212)555-0100\r");

  termios t = SettingsOfDevice(pty.slave_path());
  EXPECT_EQ(cfgetospeed(&t), B2400);
  EXPECT_EQ(cfgetispeed(&t), B2400);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);  // raw: no LF added after the CR

  EXPECT_FALSE(pty.SlaveClosed());
  line->Close();
  EXPECT_TRUE(pty.SlaveClosed());
}

TEST(TermiosSerial, OpensAtTheListedSpeedsThroughTheSpeedConstants) {
  struct Case {
    const char* device_string;
    speed_t speed;
  };
  const Case cases[] = {
      {"COM1:,N,8,1", B300},      {"COM1:75,N,8,1", B75},       {"COM1:1800,N,8,1", B1800},
      {"COM1:9600,N,8,1", B9600}, {"COM1:19200,N,8,1", B19200},
  };
  PtyPair pty;
  TermiosSerialPorts ports(OptionsFor(pty));
  // Every round reopens the same device, so Close must also let go of the lock: if it were still
  // held, the next Open would be refused with kDeviceFault.
  for (const Case& c : cases) {
    auto line = ports.Open(c.device_string);
    termios t = SettingsOfDevice(pty.slave_path());
    EXPECT_EQ(cfgetospeed(&t), c.speed) << c.device_string;
    line->Close();
  }
}

TEST(TermiosSerial, FailuresCarryTheDeviceNumbers) {
  PtyPair pty;
  TempDir dir;
  dir.Write("plain-file", "unchanged");
  SerialOptions o = OptionsFor(pty);
  // A regular file can be opened and locked, so the refusal comes only in SetLine, where tcgetattr
  // fails with ENOTTY and SerialErrorNumber falls to its default.
  o.com2 = dir.File("plain-file");
  TermiosSerialPorts ports(o);
  TermiosSerialPorts missing([&] {
    SerialOptions m = OptionsFor(pty);
    m.com1 = dir.File("no-such-tty");
    return m;
  }());

  EXPECT_EQ(ErrorOf([&] { missing.Open("COM1:2400,N,8,1"); }), err::kDeviceUnavailable);
  EXPECT_EQ(ErrorOf([&] { ports.Open("COM1:14400,N,8,1"); }), err::kBadFileName);
  EXPECT_EQ(ErrorOf([&] { ports.Open("COM1:2400,N,8,1 ; ls"); }), err::kBadFileName);
  // Not a terminal: a device fault, and the file is left alone.
  EXPECT_EQ(ErrorOf([&] { ports.Open("COM2:2400,N,8,1"); }), err::kDeviceFault);
  EXPECT_EQ(dir.Read("plain-file"), "unchanged");
  // The malformed strings never reached the device.
  EXPECT_EQ(pty.ReadAvailable(10ms), "");
}

TEST(TermiosSerial, SendingToADeviceThatWentAwayIsAnIoError) {
  PtyPair pty;
  TermiosSerialPorts ports(OptionsFor(pty));
  auto line = ports.Open("COM1:2400,N,8,1");
  // With the master gone, a write to the slave fails with EIO, which Write reports as kDeviceIo.
  pty.CloseMaster();
  EXPECT_EQ(ErrorOf([&] { line->SendLine("ATDT555-0100"); }), err::kDeviceIo);
  line->Close();  // still releases the port without failing
}

TEST(TermiosSerial, RaisesDtrAndRtsAndLowersThemOnClose) {
  PtyPair pty;
  auto lines = std::make_shared<FakeModemLines>();
  TermiosSerialPorts ports(OptionsFor(pty, lines));
  auto line = ports.Open("COM1:2400,N,8,1");
  line->SendLine("ATDP555-0100");
  EXPECT_EQ(pty.ReadAvailable(), "ATDP555-0100\r");
  line->Close();
  // Exactly one of each: Close sets the descriptor to -1, so the Release in the destructor will
  // return at once.
  EXPECT_EQ(lines->calls, (std::vector<std::string>{"raise DTR+RTS", "lower DTR+RTS"}));
  EXPECT_TRUE(pty.SlaveClosed());
}

TEST(TermiosSerial, DataSetReadyThatNeverComesIsATimeOutAndReleasesThePort) {
  PtyPair pty;
  auto lines = std::make_shared<FakeModemLines>();
  lines->inputs = TIOCM_CTS;  // a port with no modem on it
  TermiosSerialPorts ports(OptionsFor(pty, lines));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ErrorOf([&] { ports.Open("COM1:2400,N,8,1"); }), err::kDeviceTimeout);
  const auto waited = std::chrono::steady_clock::now() - start;
  // WaitForLine gives up only once its deadline has passed, hence the lower bound. The upper one
  // leaves room for a slow machine, yet would catch the default wait of 10 s being used.
  EXPECT_GE(waited, 60ms);
  EXPECT_LT(waited, 5s);
  // The lines were raised before the wait, so the exception destroys a port that knows it has
  // lines, and its destructor lowers them.
  EXPECT_EQ(lines->calls, (std::vector<std::string>{"raise DTR+RTS", "lower DTR+RTS"}));
  EXPECT_TRUE(pty.SlaveClosed());
}

// A port is left with the settings it had before the call, however the
// call ends: closed after sending, abandoned by a DSR time-out, or dropped.
TEST(TermiosSerial, APortGetsBackTheSettingsItHadWhenTheCallEnds) {
  PtyPair pty;
  // The port as something else left it: cooked, echoing, at 9600 baud.
  const int keeper = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY);
  // This descriptor takes no flock, so it does not get the ports below refused, and it can read
  // the settings even after they have closed theirs.
  ASSERT_GE(keeper, 0);
  termios found{};
  ASSERT_EQ(::tcgetattr(keeper, &found), 0);
  found.c_lflag |= ICANON | ECHO | ISIG;
  found.c_oflag |= OPOST | ONLCR;
  ASSERT_EQ(::cfsetspeed(&found, B9600), 0);
  ASSERT_EQ(::tcsetattr(keeper, TCSANOW, &found), 0);
  // Read back, so that later comparisons use what the device really kept, not what was asked for.
  ASSERT_EQ(::tcgetattr(keeper, &found), 0);
  // A failed ASSERT_EQ in here leaves only the lambda; the test itself goes on.
  auto same_as_found = [&](const char* how) {
    termios now{};
    ASSERT_EQ(::tcgetattr(keeper, &now), 0);
    EXPECT_EQ(now.c_lflag, found.c_lflag) << how;
    EXPECT_EQ(now.c_iflag, found.c_iflag) << how;
    EXPECT_EQ(now.c_oflag, found.c_oflag) << how;
    EXPECT_EQ(now.c_cflag, found.c_cflag) << how;
    EXPECT_EQ(cfgetospeed(&now), static_cast<speed_t>(B9600)) << how;
  };
  {
    TermiosSerialPorts ports(OptionsFor(pty));
    auto line = ports.Open("COM1:2400,N,8,1");
    termios during{};
    ASSERT_EQ(::tcgetattr(keeper, &during), 0);
    EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B2400)) << "set up for the call";
    line->SendLine("ATDT5550100");
    line->Close();
    same_as_found("closed after sending");
  }
  {
    auto lines = std::make_shared<FakeModemLines>();
    lines->inputs = 0;  // no modem answers
    TermiosSerialPorts ports(OptionsFor(pty, lines));
    EXPECT_EQ(ErrorOf([&] { ports.Open("COM1:1200,N,8,1"); }), err::kDeviceTimeout);
    same_as_found("a DSR time-out");
  }
  {
    TermiosSerialPorts ports(OptionsFor(pty));
    // The line is a temporary, destroyed at the end of this statement, so its destructor has
    // restored the settings before the next check.
    ports.Open("COM1:300,N,8,1")->SendLine("ATH");  // dropped without Close
    same_as_found("dropped");
  }
  pty.ReadAvailable();
  ::close(keeper);
}

TEST(TermiosSerial, SendingWaitsForClearToSendAndDataSetReady) {
  struct Case {
    int inputs_at_send;
    int error;
  };
  // SendLine waits for clear-to-send first and data-set-ready second, so the first case fails in
  // the first wait and the second case in the second. Carrier detect in the last case makes no
  // difference.
  const Case cases[] = {
      {TIOCM_DSR, err::kDeviceTimeout},  // no clear-to-send
      {TIOCM_CTS, err::kDeviceTimeout},  // data-set-ready dropped after the open
      {TIOCM_DSR | TIOCM_CTS | TIOCM_CD, 0},
  };
  for (const Case& c : cases) {
    PtyPair pty;
    auto lines = std::make_shared<FakeModemLines>();
    TermiosSerialPorts ports(OptionsFor(pty, lines));
    auto line = ports.Open("COM1:2400,N,8,1");
    // Changed only after Open, which itself needs data-set-ready and would otherwise time out in
    // the second case.
    lines->inputs = c.inputs_at_send;
    EXPECT_EQ(ErrorOf([&] { line->SendLine("ATDT555-0100"); }), c.error);
    // Both waits come before the write, so a time-out leaves nothing sent, not even part of the
    // line.
    EXPECT_EQ(pty.ReadAvailable(20ms), c.error ? "" : "ATDT555-0100\r");
    line->Close();
  }
}

TEST(TermiosSerial, TheSystemPortsAreNamedByTheEnvironment) {
  PtyPair pty;
  TempDir dir;
  ::setenv("ORVAN_COM1", pty.slave_path().c_str(), 1);
  ::setenv("ORVAN_COM2", dir.File("absent").c_str(), 1);
  // The variables are read once, here, so they must be set before this call. These ports keep the
  // default long waits, which a pseudo-terminal without modem lines never enters.
  auto ports = MakeSystemSerialPorts();
  auto line = ports->Open("COM1:1200,N,8,1");
  line->SendLine("ATDT1-555-0100");
  EXPECT_EQ(pty.ReadAvailable(), "ATDT1-555-0100\r");
  line->Close();
  // The path does not exist, so open fails with ENOENT, which becomes kDeviceUnavailable.
  EXPECT_EQ(ErrorOf([&] { ports->Open("COM2:1200,N,8,1"); }), err::kDeviceUnavailable);
  ::unsetenv("ORVAN_COM1");
  ::unsetenv("ORVAN_COM2");
}

}  // namespace
}  // namespace orvan::test
