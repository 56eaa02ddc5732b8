#pragma once
// A serial port stand-in for the tests: records what was opened and sent.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/serial.h"

namespace orvan::test {

class FakeSerialPorts : public SerialPorts {
 public:
  std::unique_ptr<SerialLine> Open(std::string_view device_string) override;

  std::vector<std::string> opened;  // device strings
  std::string sent;                 // every byte sent, CR included
  int closes = 0;
  int fail_open_with = 0;  // an error number to throw on open
  int fail_send_with = 0;  // an error number to throw on send
};

}  // namespace orvan::test
