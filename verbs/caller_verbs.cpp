/*
 * Checks the options of who and ring and fills a request for the callers code, which does the
 * lookup or the listening and gives the exit status. A wrong value is thrown as a usage error
 * before that code starts. Both verbs get their cards through the loader from LoaderOf.
 */
#include "verbs/caller_verbs.h"

#include <optional>

#include "callers/caller_command.h"
#include "callers/phone_match.h"
#include "transfers/card_source.h"
#include "verbs/verb_checks.h"

namespace orvan::verbs {
namespace {

// --region CC: a country's two-letter code.
std::optional<std::string> RegionOption(const CommandLine& line) {
  const std::optional<std::string> text = line.Value("--region");
  if (!text) return std::nullopt;
  std::optional<std::string> region = callers::RegionCode(*text);
  if (!region) throw UsageError{"--region takes a country's two-letter code (US, GB, DE, SE), not " + *text};
  return region;
}

// The cards as export reads them, read again for every lookup.
callers::CardLoader LoaderOf(const CommandLine& line, VerbOutput& to) {
  // The folder is copied into the loader but the report is held by reference, so the loader must
  // not outlive the VerbOutput it was made from.
  return [dir = line.dir, &report = to.report] { return transfers::CardsToExport(dir, report); };
}

}  // namespace

std::string WhoUsage() { return callers::WhoUsage(); }
std::string RingUsage() { return callers::RingUsage(); }

int RunWho(const CommandLine& line, VerbOutput& to) {
  callers::WhoRequest r;
  r.number = OneOperand(line);
  if (r.number.empty()) throw UsageError{"who needs a NUMBER"};
  const std::string format = line.Value("--format").value_or("text");
  if (format != "text" && format != "tsv") throw UsageError{"--format takes text or tsv, not " + format};
  r.tsv = format == "tsv";
  r.region = RegionOption(line);
  return callers::RunWho(r, LoaderOf(line, to), to.out, to.err);
}

int RunRing(const CommandLine& line, VerbOutput& to) {
  NoOperand(line);
  callers::RingRequest r;
  if (const std::optional<std::string> port = line.Value("--port")) {
    if (*port != "1" && *port != "2") throw UsageError{"--port takes 1 or 2, not " + *port};
    r.port = *port == "1" ? 1 : 2;
  }
  r.exec = line.Value("--exec").value_or("");
  // An absent --exec and an empty one both leave r.exec empty; Has tells them apart, so that only
  // the empty one is refused.
  if (line.Has("--exec") && r.exec.empty()) throw UsageError{"--exec needs a program"};
  r.region = RegionOption(line);
  return callers::RunRing(r, line.dir, LoaderOf(line, to), to.out, to.err);
}

}  // namespace orvan::verbs
