#pragma once
// The serial port the modem is on, described by a device string such as
// "COM1:2400,N,8,1". Opening and sending throw IoError with the numbers of
// the device group (64 malformed string or speed, 68 no such port,
// 24 time-out, 25/57 device fault or I/O error).
#include <memory>
#include <string_view>

namespace orvan {

class SerialLine {
 public:
  virtual ~SerialLine() = default;
  // Sends the text followed by one carriage return.
  virtual void SendLine(std::string_view text) = 0;
  // Waits for the output to drain, lowers DTR and RTS and releases the port.
  virtual void Close() = 0;
};

class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  virtual std::unique_ptr<SerialLine> Open(std::string_view device_string) = 0;
};

}  // namespace orvan
