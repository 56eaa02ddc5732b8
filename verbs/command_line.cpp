/*
 * Parses the arguments with getopt_long in two passes, since the options allowed after the verb
 * depend on which verb it is. The first pass knows only the global options and stops at the verb;
 * the second takes the rest with the verb's own rows added. Both fill the same CommandLine, and
 * bad input is thrown as UsageError.
 */
#include "verbs/command_line.h"

#include <getopt.h>

namespace orvan::verbs {
namespace {

// The options of every verb, and before the verb.
const OptionRow kGlobalOptions[] = {
    {"dir", 0, "a folder"},
    {"help", 'h', nullptr},
    {"version", 0, nullptr},
};

// getopt_long's value for the long option of row `i`, past every letter.
constexpr int kLongBase = 256;

// One getopt_long pass over `args`. `in_order`: the operands come back in
// place (after the verb); else the pass ends at the first operand (the verb).
// Returns the place in `args` where the pass ended.
size_t Pass(const std::vector<std::string>& args, const std::vector<OptionRow>& rows, bool in_order,
            const std::string& verb, CommandLine& line) {
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.emplace_back("orvan-cards");
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Pointers are taken only once storage is complete, because growing the vector later could move
  // the strings and leave them dangling.
  for (std::string& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);

  // A leading "-" makes getopt return operands as code 1, "+" makes it stop at the first one. The
  // ":" has a missing value reported as ':' instead of '?'.
  std::string shorts = in_order ? "-:" : "+:";
  std::vector<option> longs;
  for (size_t i = 0; i < rows.size(); ++i) {
    const OptionRow& r = rows[i];
    if (r.short_name) shorts += std::string(1, r.short_name) + (r.value ? ":" : "");
    if (r.long_name)
      longs.push_back(
          {r.long_name, r.value ? required_argument : no_argument, nullptr, kLongBase + static_cast<int>(i)});
  }
  longs.push_back({nullptr, 0, nullptr, 0});

  const std::string where = verb.empty() ? "" : " for " + verb;
  auto row_of = [&](int c) -> const OptionRow* {
    if (c >= kLongBase) return &rows[static_cast<size_t>(c - kLongBase)];
    for (const OptionRow& r : rows)
      if (r.short_name == c) return &r;
    return nullptr;
  };
  const int argc = static_cast<int>(argv.size() - 1);
  optind = 0;  // a fresh scan: glibc starts over
  opterr = 0;
  for (;;) {
    const int c = getopt_long(argc, argv.data(), shorts.c_str(), longs.data(), nullptr);
    if (c == -1) break;
    if (c == 1) {
      line.operands.emplace_back(optarg);
      continue;
    }
    if (c == ':') throw UsageError{OptionName(*row_of(optopt)) + " needs " + row_of(optopt)->value};
    if (c == '?') {
      if (optopt >= kLongBase) throw UsageError{OptionName(*row_of(optopt)) + " takes no value"};
      // For an unknown long option optopt is 0, so the name is taken from the argument just
      // scanned and cut at the equals sign: "--colour=red" is reported as "--colour".
      std::string given = optopt ? std::string("-") + static_cast<char>(optopt) : std::string(argv[optind - 1]);
      given = given.substr(0, given.find('='));
      throw UsageError{"unknown option " + given + where};
    }
    const OptionRow& r = *row_of(c);
    // Taken from the row and not from the argument, so -h and the abbreviation --he both arrive as
    // "--help".
    const std::string name = OptionName(r);
    // optarg is null for an option without a value, and a string must not be built from null.
    const std::string value = r.value ? optarg : "";
    if (name == "--dir")
      line.dir = value;
    else if (name == "--help")
      line.help = true;
    else if (name == "--version")
      line.version = true;
    else
      line.options[name].push_back(value);
  }
  // After `--`, the rest are operands.
  const size_t end = static_cast<size_t>(optind - 1);
  if (in_order)
    for (size_t i = end; i < args.size(); ++i) line.operands.push_back(args[i]);
  return end;
}

}  // namespace

std::string OptionName(const OptionRow& row) {
  return row.long_name ? std::string("--") + row.long_name : std::string("-") + row.short_name;
}

std::optional<std::string> CommandLine::Value(const std::string& name) const {
  auto it = options.find(name);
  if (it == options.end()) return std::nullopt;
  // The last one given wins: "--first 5 --first 3" yields "3". Pass creates an entry only together
  // with a value, so the list is not empty.
  return it->second.back();
}

std::vector<std::string> CommandLine::Values(const std::string& name) const {
  auto it = options.find(name);
  return it == options.end() ? std::vector<std::string>() : it->second;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, VerbOptions options_of) {
  CommandLine line;
  const std::vector<OptionRow> global(std::begin(kGlobalOptions), std::end(kGlobalOptions));
  const size_t at = Pass(args, global, false, "", line);
  // No verb is left, as in "orvan-cards --help"; the caller has to cope with an empty verb.
  if (at >= args.size()) return line;
  line.verb = args[at];
  const std::vector<OptionRow>* own = options_of(line.verb);
  if (!own) throw UsageError{"unknown verb " + line.verb};
  std::vector<OptionRow> rows = global;
  rows.insert(rows.end(), own->begin(), own->end());
  Pass(std::vector<std::string>(args.begin() + static_cast<long>(at) + 1, args.end()), rows, true, line.verb, line);
  return line;
}

}  // namespace orvan::verbs
