#pragma once
// The serial device string "COMn:speed,N,8,1": port 1 or 2, a speed from the
// modem speed list (an empty field means 300), no parity, 8 data bits, one
// stop bit. Anything else is a malformed string (IoError 64).
#include <string>
#include <string_view>

namespace orvan {

struct SerialConfig {
  int port = 1;  // 1 or 2
  int baud = 300;
};

// The speeds a port can be opened at, in order.
inline constexpr int kSerialSpeeds[] = {75, 110, 150, 300, 600, 1200, 1800, 2400, 4800, 9600, 19200};

SerialConfig ParseDeviceString(std::string_view device_string);

// The device string of the modem settings: "COM" + port + ":" + speed +
// ",N,8,1", the settings kept as they are (ParseDeviceString judges them).
std::string DeviceString(std::string_view com_port, std::string_view baud_rate);

}  // namespace orvan
