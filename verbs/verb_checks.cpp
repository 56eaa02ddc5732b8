#include "verbs/verb_checks.h"

#include <charconv>

namespace orvan::verbs {

std::string OneOperand(const CommandLine& line) {
  if (line.operands.size() > 1) throw UsageError{"unexpected argument " + line.operands[1] + " for " + line.verb};
  return line.operands.empty() ? std::string() : line.operands[0];
}

void NoOperand(const CommandLine& line) {
  if (!line.operands.empty()) throw UsageError{"unexpected argument " + line.operands[0] + " for " + line.verb};
}

long CardCount(const std::string& text) {
  long v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size() || v < 0)
    throw UsageError{"--first takes a number of cards, not " + text};
  return v;
}

formats::Format FormatOption(const CommandLine& line) {
  const std::optional<std::string> f = line.Value("--format");
  if (!f) return formats::Format::Unset;
  if (*f == "vcard") return formats::Format::Vcard;
  if (*f == "csv") return formats::Format::Csv;
  throw UsageError{"--format takes vcard or csv, not " + *f};
}

}  // namespace orvan::verbs
