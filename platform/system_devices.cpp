// Placeholder until the printer and serial backends land.
#include "platform/system_devices.h"

#include "platform/io_error.h"

namespace orvan {
namespace {
// Starting and ending a job succeed, so the lack of a printer shows only once a line is printed.
class NoPrinter : public Printer {
  void BeginJob() override {}
  void PrintLine(std::string_view) override { throw IoError(err::kDeviceUnavailable, "printer"); }
  void EndJob() override {}
};
class NoSerial : public SerialPorts {
  // Throws for every port name, so a caller never gets a null line from it.
  std::unique_ptr<SerialLine> Open(std::string_view) override {
    throw IoError(err::kDeviceUnavailable, "serial port");
  }
};
}  // namespace
std::unique_ptr<Printer> MakeSystemPrinter() { return std::make_unique<NoPrinter>(); }
std::unique_ptr<SerialPorts> MakeSystemSerialPorts() { return std::make_unique<NoSerial>(); }
}  // namespace orvan
