// Placeholder until the printer backends land.
#include "platform/io_error.h"
#include "platform/system_devices.h"

namespace orvan {
namespace {
class NoPrinter : public Printer {
  void BeginJob() override {}
  void PrintLine(std::string_view) override { throw IoError(err::kDeviceUnavailable, "printer"); }
  void EndJob() override {}
};
}  // namespace
std::unique_ptr<Printer> MakeSystemPrinter() { return std::make_unique<NoPrinter>(); }
}  // namespace orvan
