#include "devices/serial_device_string.h"

#include <gtest/gtest.h>

#include "files/io_error.h"

namespace orvan {
namespace {

TEST(DeviceString, AcceptsThePortsAndEverySpeedOfTheList) {
  struct Case {
    const char* text;
    int port;
    int baud;
  };
  const Case cases[] = {
      {"COM1:2400,N,8,1", 1, 2400},
      {"COM2:19200,N,8,1", 2, 19200},
      {"COM1:75,N,8,1", 1, 75},
      {"COM2:,N,8,1", 2, 300},  // an empty speed opens at 300
  };
  for (const Case& c : cases) {
    SerialConfig got = ParseDeviceString(c.text);
    EXPECT_EQ(got.port, c.port) << c.text;
    EXPECT_EQ(got.baud, c.baud) << c.text;
  }
  for (int speed : kSerialSpeeds) EXPECT_EQ(ParseDeviceString("COM1:" + std::to_string(speed) + ",N,8,1").baud, speed);
}

TEST(DeviceString, MalformedStringsAndUnlistedSpeedsAreError64) {
  const char* cases[] = {
      "COM1:14400,N,8,1",       // not in the list
      "COM1:2400 BAUD,N,8,1",   // 2400 followed by a word
      "COM1: 2400,N,8,1",       // blank before the speed
      "COM1:2400,E,7,1,N,8,1",  // a speed that smuggles in other settings
      "COM1:2400;rm -rf /,N,8,1",
      "COM1:-300,N,8,1",
      "COM1:99999999999,N,8,1",
      "COM3:2400,N,8,1",  // only ports 1 and 2
      "COM0:2400,N,8,1",
      "COM/dev/sda:2400,N,8,1",  // a port is never a path
      "COM../x:2400,N,8,1",
      "COM:2400,N,8,1",
      "COM12:2400,N,8,1",
      "com1:2400,N,8,1",
      "COM1:2400,N,8,1,",
      "COM1:2400",
      "COM1",
      "",
  };
  for (const char* text : cases) {
    try {
      ParseDeviceString(text);
      ADD_FAILURE() << "accepted \"" << text << "\"";
    } catch (const IoError& e) {
      EXPECT_EQ(e.number(), err::kBadFileName) << text;
    }
  }
}

TEST(DeviceString, KeepsTheSettingsAsTheyAre) {
  EXPECT_EQ(DeviceString("1", "2400"), "COM1:2400,N,8,1");
  EXPECT_EQ(DeviceString("2", "9600"), "COM2:9600,N,8,1");
  EXPECT_EQ(DeviceString("1", ""), "COM1:,N,8,1");
  EXPECT_EQ(DeviceString("1", "14400"), "COM1:14400,N,8,1");
}

}  // namespace
}  // namespace orvan
