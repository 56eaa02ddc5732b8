// The whole program dialling through a pseudo-terminal that stands in for
// the modem on port 1.
#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>

#include "devices/serial_termios.h"
#include "tests/support/harness.h"
#include "tests/support/pty_pair.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

// One scripted session over real termios ports: `com1` names the device for port 1, and port 2
// gets a path where nothing is created. The folder and the ports are built from `dir`, so `dir`
// has to stay declared before them.
struct ModemRun {
  explicit ModemRun(const std::string& com1)
      : folder(dir.path()), ports([&] {
          SerialOptions o;
          o.com1 = com1;
          o.com2 = dir.File("no-port-2");
          return o;
        }()) {
    dir.Write("DBASE-01.REC",
              CardFileBytes({MakeCard({{kHomePhone, "212-555-0100"}, {kLastName, "SMITH"}, {kFirstName, "JOHN"}})}));
    // All three fields differ from what the set-up test expects to find afterwards, so a field
    // that was not saved shows up there.
    dir.Write("TEL-OPT.DAT", "\"2\",\"300\",\"ATDP\"\r\n");
    AddStartKeys(con);
  }
  // Gives the program's status if it ended by itself, nullopt if it still wanted a key when the
  // script ran out.
  std::optional<int> Run() {
    Program program(con, folder, printer, ports);
    try {
      return program.Run();
    } catch (const KeysExhausted&) {
      return std::nullopt;
    }
  }
  TempDir dir;
  Folder folder;
  HeadlessConsole con;
  RecordingPrinter printer;
  TermiosSerialPorts ports;
};

TEST(TelephoneModem, SetUpThenALongDistanceCallSendsExactlyTheDialLine) {
  PtyPair modem;
  ModemRun run(modem.slave_path());
  run.con.AddText("TS12400\rTHC");
  std::string at_disconnect;
  termios settings{};
  bool box_shown = false;
  // The line and its settings are examined during the wait, because the last key closes the port.
  run.con.on_wait = [&] {
    if (run.con.KeysLeft() != 1) return;  // the wait at the disconnect box
    box_shown = run.con.screen().Text(17, 26, 29) == "MODEM DISCONNECT INSTRUCTIONS";
    at_disconnect = modem.ReadAvailable();
    ::tcgetattr(modem.master(), &settings);  // the slave's settings, read through the pair
    EXPECT_FALSE(modem.SlaveClosed());
  };
  run.con.AddText(" ");
  ASSERT_EQ(run.Run(), std::nullopt);

  EXPECT_TRUE(box_shown);
  EXPECT_EQ(at_disconnect, "ATDT1(212)555-0100\r");
  EXPECT_EQ(cfgetospeed(&settings), B2400);
  // CS8 with the parity and second stop bit flags clear means 8 data bits, no parity and one stop
  // bit.
  EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
  EXPECT_TRUE(modem.SlaveClosed());  // the key closed the port
  EXPECT_EQ(run.dir.Read("TEL-OPT.DAT"), "\"1\",\"2400\",\"ATDT\"\r\n");
  EXPECT_NE(run.con.screen().Text(3, 30, 23), "ORVAN MODE:   TELEPHONE");  // card screen again
}

TEST(TelephoneModem, AMissingDeviceShowsTheDeviceBoxAtOnce) {
  TempDir elsewhere;
  ModemRun run(elsewhere.File("ttyUSB-gone"));
  run.dir.Write("TEL-OPT.DAT", "\"1\",\"2400\",\"ATDT\"\r\n");
  run.con.AddText("THA");
  bool device_box = false;
  auto start = std::chrono::steady_clock::time_point{};
  std::chrono::steady_clock::duration to_box{};
  // Timing runs from the wait before A is handed over to the wait that shows the box; after that
  // `to_box` is left alone.
  run.con.on_wait = [&] {
    if (run.con.KeysLeft() == 1) start = std::chrono::steady_clock::now();  // A is next
    if (run.con.KeysLeft() == 0 && !device_box) {
      device_box = run.con.screen().Text(12, 31, 19) == "MODEM NOT INSTALLED";
      to_box = std::chrono::steady_clock::now() - start;
    }
  };
  ASSERT_EQ(run.Run(), std::nullopt);
  EXPECT_TRUE(device_box);
  EXPECT_LT(to_box, 1s);
}

TEST(TelephoneModem, ASpeedOutsideTheListShowsTheDeviceBoxAndSendsNothing) {
  // Two of these begin with 2400, which is a valid speed, so reading just the leading digits would
  // let them through.
  for (const char* speed : {"14400", "2400 BAUD", "2400,E,7,1"}) {
    PtyPair modem;
    ModemRun run(modem.slave_path());
    run.dir.Write("TEL-OPT.DAT", "\"1\",\"" + std::string(speed) + "\",\"ATDT\"\r\n");
    run.con.AddText("THA");
    bool device_box = false;
    run.con.on_wait = [&] {
      if (run.con.screen().Text(10, 31, 19) == "UNABLE TO MAKE CALL") device_box = true;
    };
    ASSERT_EQ(run.Run(), std::nullopt);
    EXPECT_TRUE(device_box) << speed;
    // The 20 ms lets late bytes arrive before the line counts as silent.
    EXPECT_EQ(modem.ReadAvailable(20ms), "") << speed;
  }
}

}  // namespace
}  // namespace orvan::test
