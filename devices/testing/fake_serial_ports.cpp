/*
 * Hands out lines that write into the FakeSerialPorts that opened them, so a test finds what all
 * of them sent in one place; the ports object must outlive its lines.
 */
#include "devices/testing/fake_serial_ports.h"

#include "files/io_error.h"

namespace orvan::test {

namespace {
class FakeLine : public SerialLine {
 public:
  explicit FakeLine(FakeSerialPorts& ports) : ports_(ports) {}
  void SendLine(std::string_view text) override {
    if (ports_.fail_send_with) throw IoError(ports_.fail_send_with, "serial: send failed");
    ports_.sent.append(text);
    ports_.sent.push_back('\r');
  }
  void Close() override { ++ports_.closes; }

 private:
  FakeSerialPorts& ports_;
};
}  // namespace

std::unique_ptr<SerialLine> FakeSerialPorts::Open(std::string_view device_string) {
  // Recorded before the throw, so a failed open is listed too.
  opened.emplace_back(device_string);
  if (fail_open_with) throw IoError(fail_open_with, "serial: open failed");
  return std::make_unique<FakeLine>(*this);
}

}  // namespace orvan::test
