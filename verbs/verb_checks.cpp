/*
 * Turns operands and option values from the parsed command line into what a verb works with, and
 * throws UsageError, quoting the argument at fault, for what it refuses. The functions share no
 * state and can be called in any order. An option that was not given yields Unset from the format
 * readers, which leaves the choice to the caller.
 */
#include "verbs/verb_checks.h"

#include <charconv>

#include "text/text_format.h"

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
  // from_chars takes no leading blank or plus sign and stops at the first other character, so
  // "12x" fails the end check; empty and overflowing text set ec. 0 passes.
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size() || v < 0)
    throw UsageError{"--first takes a number of cards, not " + text};
  return v;
}

CodeChoice OnlyOption(const std::string& text, bool names) {
  try {
    return CodeChoice(text, names);
  } catch (const CodeChoiceError& e) {
    // Blank text gets its own wording in place of the exception's.
    throw UsageError{std::string("--only ") + (TrimSpace(text).empty() ? "needs a look-up code" : e.what())};
  }
}

formats::Format FormatOption(const CommandLine& line) {
  const std::optional<std::string> f = line.Value("--format");
  if (!f) return formats::Format::Unset;
  if (*f == "vcard") return formats::Format::Vcard;
  if (*f == "csv") return formats::Format::Csv;
  throw UsageError{"--format takes vcard or csv, not " + *f};
}

formats::Format ExportFormatOption(const CommandLine& line) {
  const std::optional<std::string> f = line.Value("--format");
  if (f && *f == "ics") return formats::Format::Ics;
  if (f && *f == "remind") return formats::Format::Remind;
  // Refused here because FormatOption's message would name just vcard and csv.
  if (f && *f != "vcard" && *f != "csv") throw UsageError{"--format takes vcard, csv, ics or remind, not " + *f};
  return FormatOption(line);
}

int DayCount(const std::string& name, const std::string& text, int most) {
  int v = -1;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The limit is included: with most 30, "30" passes and "31" throws.
  if (ec != std::errc() || ptr != text.data() + text.size() || v < 0 || v > most)
    throw UsageError{name + " takes a number of days from 0 to " + std::to_string(most) + ", not " + text};
  return v;
}

}  // namespace orvan::verbs
