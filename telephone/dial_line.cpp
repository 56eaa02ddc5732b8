#include "telephone/dial_line.h"

namespace orvan {

std::string_view AreaCode(std::string_view number) { return number.substr(0, 3); }

std::string_view LocalNumber(std::string_view number) {
  return number.size() <= 8 ? number : number.substr(number.size() - 8);
}

std::string DialLine(CallType type, std::string_view dial_command, std::string_view number) {
  std::string line(dial_command);
  switch (type) {
    case CallType::Local: break;
    case CallType::OnePlus: line += "1-"; break;
    case CallType::LongDistance:
      line += "1(";
      line += AreaCode(number);
      line += ")";
      break;
  }
  line += LocalNumber(number);
  return line;
}

}  // namespace orvan
