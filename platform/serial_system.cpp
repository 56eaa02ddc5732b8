// Placeholder until the serial backend lands.
#include "platform/io_error.h"
#include "platform/system_devices.h"

namespace orvan {
namespace {
class NoSerial : public SerialPorts {
  std::unique_ptr<SerialLine> Open(std::string_view) override {
    throw IoError(err::kDeviceUnavailable, "serial port");
  }
};
}  // namespace
std::unique_ptr<SerialPorts> MakeSystemSerialPorts() { return std::make_unique<NoSerial>(); }
}  // namespace orvan
