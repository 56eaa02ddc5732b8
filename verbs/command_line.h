#pragma once
// The command line of orvan-cards, read by one parser for every verb
// (getopt_long): `--opt=value` and `--opt value`, `-o value` and `-ovalue`,
// options and operands in any order after the verb, `--` ending the
// options. --dir, --help and --version are taken before and after the verb.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvan::verbs {

// An option of a verb: its long name ("--only") and short letter ('o'),
// either of them absent, and what its value is for the error that finds
// none ("a look-up code"); nullptr for an option without a value.
struct OptionRow {
  const char* long_name;  // without the dashes, or nullptr
  char short_name;        // or 0
  const char* value;
};

struct UsageError {
  std::string text;
};

struct CommandLine {
  std::string dir = ".";
  std::string verb;  // "" when none was given
  bool help = false;
  bool version = false;
  std::vector<std::string> operands;
  // The options given, by the name the user knows them by ("--only", "-o"):
  // every value given, in order ("" for an option without one).
  std::map<std::string, std::vector<std::string>> options;

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  // The value last given: a later --only replaces an earlier one.
  std::optional<std::string> Value(const std::string& name) const;
  // Every value given, for an option that may be given several times
  // (--code A=B --code C=D); none when it was not given.
  std::vector<std::string> Values(const std::string& name) const;
};

// The name an option is known by in errors and in CommandLine::options:
// "--only", or "-o" for one without a long name.
std::string OptionName(const OptionRow& row);

// `options_of(verb)`: the options of a verb, nullptr for no verb of that
// name. Throws UsageError ("unknown option --x for import", "--only needs a
// look-up code", "unknown verb x").
using VerbOptions = const std::vector<OptionRow>* (*)(const std::string& verb);
CommandLine ParseCommandLine(const std::vector<std::string>& args, VerbOptions options_of);

}  // namespace orvan::verbs
