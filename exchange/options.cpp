/*
 * Turns the arguments into one Options in a single pass and then checks them as a whole. Until a
 * verb is found, just help, version and the folder are understood; after it, the verb decides
 * which options fit. Arguments of the paper verbs are gathered and parsed after the loop, those of
 * the caller verbs are stored as they are. Wrong usage is thrown as UsageError, and checks that
 * need several options wait for the end, so the order of a verb's options does not matter.
 */
#include "exchange/options.h"

#include <charconv>
#include <string_view>

#include "callers/caller_command.h"
#include "cards/card_file.h"
#include "text/text_format.h"

namespace orvan::exchange {
namespace {

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && EqualNoCase(s.substr(s.size() - suffix.size()), suffix);
}

Format FormatOption(const std::string& f) {
  if (f == "vcard") return Format::Vcard;
  if (f == "csv") return Format::Csv;
  throw UsageError{"--format takes vcard or csv, not " + f};
}

// The whole text must be a number: "12x" stops at the x and is refused, as are an empty text, a
// sign and a value too large for long. 0 passes.
long CountOption(const std::string& n) {
  long v = 0;
  auto [ptr, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
  if (ec != std::errc() || ptr != n.data() + n.size() || v < 0)
    throw UsageError{"--first takes a number of cards, not " + n};
  return v;
}

}  // namespace

Format FormatOfName(const std::string& name) {
  if (EndsWithNoCase(name, ".csv")) return Format::Csv;
  if (EndsWithNoCase(name, ".vcf") || EndsWithNoCase(name, ".vcard")) return Format::Vcard;
  return Format::Unset;
}

std::string CardFilePath(const Options& o) { return (o.dir == "." ? std::string() : o.dir + "/") + kCardFileName; }

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  std::vector<std::string> paper_args;  // the options of labels and book, parsed by paper/
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves i past it, so the loop does not read a value as an option.
    // The reference a still names the option.
    auto value = [&](const char* what) {
      if (i + 1 >= args.size()) throw UsageError{a + " needs " + what};
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version" && o.verb.empty()) {
      o.version = true;
    } else if (a == "--dir") {
      o.dir = value("a folder");
    } else if (a.rfind("--dir=", 0) == 0) {
      o.dir = a.substr(6);
    } else if (o.verb.empty()) {
      if (a != "export" && a != "import" && a != "list" && a != "sync" && !paper::IsPaperVerb(a) &&
          !callers::IsCallerVerb(a))
        throw UsageError{a.rfind('-', 0) == 0 ? "unknown option " + a : "unknown verb " + a};
      o.verb = a;
    } else if (paper::IsPaperVerb(o.verb)) {
      // Help and --dir were tested above, so they work after these verbs too; other arguments wait
      // here.
      paper_args.push_back(a);
    } else if (callers::IsCallerVerb(o.verb)) {
      o.caller_args.push_back(a);
    } else if ((a == "--format" || a.rfind("--format=", 0) == 0) && o.verb != "sync") {
      o.format = FormatOption(a == "--format" ? value("vcard or csv") : a.substr(9));
    } else if (a == "-o" && o.verb == "export") {
      o.output = value("a file");
    } else if (a == "--vdir" && o.verb == "export") {
      o.vdir = value("a folder");
    } else if (a == "--keep-duplicates" && o.verb == "import") {
      o.keep_duplicates = true;
    } else if (a == "--dry-run" && o.verb == "import") {
      o.dry_run = true;
    } else if ((a == "--verbose" || a == "-v") && o.verb == "import") {
      o.verbose = true;
    } else if (a == "--only" && o.verb == "import") {
      o.only = value("a look-up code");
      if (TrimSpace(o.only).empty()) throw UsageError{"--only needs a look-up code"};
    } else if (a == "--first" && o.verb == "import") {
      o.first = CountOption(value("a number of cards"));
    } else if (o.verb != "export" && o.input.empty() && (a == "-" || a.rfind('-', 0) != 0)) {
      // A lone "-" counts as an input, not as an option. A second input finds o.input filled and
      // ends in the error below.
      o.input = a;
    } else {
      throw UsageError{(a.rfind('-', 0) == 0 ? "unknown option " : "unexpected argument ") + a + " for " + o.verb};
    }
  }
  // Help and version need no complete command, so the checks below are passed over.
  if (o.help || o.version) return o;
  if (o.verb.empty()) throw UsageError{"no verb given (export, import, list or sync)"};
  if (o.verb == "import" && o.input.empty()) throw UsageError{"import needs a FILE"};
  if (o.verb == "sync" && (o.input.empty() || o.input == "-")) throw UsageError{"sync needs a folder VDIR"};
  if (!o.vdir.empty() && !o.output.empty()) throw UsageError{"export takes -o or --vdir, not both"};
  if (!o.vdir.empty() && o.format == Format::Csv) throw UsageError{"--vdir writes vCard files, not CSV"};
  if (paper::IsPaperVerb(o.verb)) {
    try {
      o.paper = paper::ParsePaperOptions(o.verb, paper_args);
    } catch (const paper::PaperUsageError& e) {
      throw UsageError{e.what()};
    }
  }
  return o;
}

}  // namespace orvan::exchange
