/*
 * Builds the text dialled for a call, either as a modem line or as a tel: URI. TelUri reuses
 * DialLine with an empty command and filters the result, so both forms follow the same call type
 * rules.
 */
#include "telephone/dial_line.h"

namespace orvan {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string KeepDialled(std::string_view text) {
  std::string kept;
  for (char c : text)
    if (IsDigit(c) || c == '+' || c == '*' || c == '#') kept += c;
  return kept;
}

bool HasDigit(std::string_view text) {
  for (char c : text)
    if (IsDigit(c)) return true;
  return false;
}

}  // namespace

// This view and the one from LocalNumber point into the caller's text, which must outlive them.
std::string_view AreaCode(std::string_view number) { return number.substr(0, 3); }

std::string_view LocalNumber(std::string_view number) {
  return number.size() <= 8 ? number : number.substr(number.size() - 8);
}

std::string DialLine(CallType type, std::string_view dial_command, std::string_view number) {
  std::string line(dial_command);
  switch (type) {
    case CallType::Local:
      break;
    case CallType::OnePlus:
      line += "1-";
      break;
    case CallType::LongDistance:
      line += "1(";
      line += AreaCode(number);
      line += ")";
      break;
  }
  line += LocalNumber(number);
  return line;
}

std::optional<std::string> TelUri(CallType type, std::string_view number) {
  // Area code digits count only for long distance, the one type that dials them. "212-ABCDEFGH"
  // gives nothing as a local call but "tel:1212" as long distance.
  const bool dialled = HasDigit(LocalNumber(number)) || (type == CallType::LongDistance && HasDigit(AreaCode(number)));
  if (!dialled) return std::nullopt;
  return "tel:" + KeepDialled(DialLine(type, "", number));
}

}  // namespace orvan
