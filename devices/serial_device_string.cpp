/*
 * Turns a device string into a port number and speed, and builds such a string from two settings.
 * Parsing goes left to right and stops at the first mismatch, and its refusals leave through
 * Malformed as an IoError that quotes the whole string. Building checks nothing, so a bad setting
 * shows up only when its string is parsed.
 */
#include "devices/serial_device_string.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "files/io_error.h"

namespace orvan {

namespace {

[[noreturn]] void Malformed(std::string_view device_string, const char* why) {
  throw IoError(err::kBadFileName, "serial device string \"" + std::string(device_string) + "\": " + why);
}

[[noreturn]] void SpeedRefused(std::string_view device_string, std::string_view speed) {
  std::string speeds;
  // Joins the list as "75, 110, ... 9600 or 19200": nothing before the first speed, " or " before
  // the last.
  for (int v : kSerialSpeeds)
    speeds += (speeds.empty()                                     ? ""
               : v == kSerialSpeeds[std::size(kSerialSpeeds) - 1] ? " or "
                                                                  : ", ") +
              std::to_string(v);
  Malformed(device_string, ("speed " + std::string(speed) + " is not one a port takes (" + speeds + ")").c_str());
}

}  // namespace

SerialConfig ParseDeviceString(std::string_view ds) {
  // Only the exact shape is accepted: the port digit never becomes part of a
  // path, and the speed field must be one of the listed speeds.
  constexpr std::string_view kHead = "COM";
  constexpr std::string_view kTail = ",N,8,1";
  // Five characters at least, so the reads at indexes 3 and 4 below stay in range; "COM1" stops
  // here.
  if (ds.size() < kHead.size() + 2 || ds.substr(0, kHead.size()) != kHead) Malformed(ds, "not a COM port");
  SerialConfig c;
  const char digit = ds[kHead.size()];
  if (digit != '1' && digit != '2') Malformed(ds, "port is not 1 or 2");
  c.port = digit - '0';
  if (ds[kHead.size() + 1] != ':') Malformed(ds, "no colon after the port");
  std::string_view rest = ds.substr(kHead.size() + 2);
  const size_t comma = rest.find(',');
  if (comma == std::string_view::npos) Malformed(ds, "no line settings");
  const std::string_view speed = rest.substr(0, comma);
  // Compares everything from the first comma on, so in "COM1:2400,E,7,1,N,8,1" the valid ending
  // does not help.
  if (rest.substr(comma) != kTail) Malformed(ds, "line settings are not N,8,1");
  if (speed.empty()) return c;  // 300
  // Five digits give at most 99999, so the sum below cannot overflow an int.
  if (speed.size() > 5 || !std::all_of(speed.begin(), speed.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
    SpeedRefused(ds, speed);
  int value = 0;
  for (char ch : speed) value = value * 10 + (ch - '0');
  if (std::find(std::begin(kSerialSpeeds), std::end(kSerialSpeeds), value) == std::end(kSerialSpeeds))
    SpeedRefused(ds, speed);
  c.baud = value;
  return c;
}

std::string DeviceString(std::string_view com_port, std::string_view baud_rate) {
  return "COM" + std::string(com_port) + ":" + std::string(baud_rate) + ",N,8,1";
}

}  // namespace orvan
