/*
 * Turns a parsed command line into work for the transfers code, for the verbs that move cards, and
 * holds their help texts. The Run functions copy options and operands into a request or plain
 * arguments, refuse unfit combinations by throwing UsageError, and only then call into transfers,
 * whose return value they pass back. RunCommand catches a UsageError and makes it exit status 2,
 * so nothing here prints a message or picks a status itself. The functions share no state: input
 * comes through the CommandLine, and reports leave through the Report in VerbOutput.
 */
#include "verbs/card_verbs.h"

#include <optional>
#include <utility>
#include <vector>

#include "cards/card_record.h"
#include "text/cp437.h"
#include "text/text_format.h"
#include "transfers/card_sync.h"
#include "transfers/conflict_merge.h"
#include "transfers/export.h"
#include "transfers/import.h"
#include "transfers/list.h"
#include "verbs/verb_checks.h"

namespace orvan::verbs {
namespace {

// Plain text that nothing ties to the checks in RunExport, so a change to the accepted options or
// combinations there has to be made here by hand as well.
constexpr const char* kExportUsage =
    "Usage: orvan-cards [--dir DIR] export [--format vcard|csv] [-o FILE | --vdir VDIR]\n"
    "       orvan-cards [--dir DIR] export --format ics|remind [--remind DAYS]\n"
    "                   [-o FILE | --vdir VDIR]\n"
    "Writes every card of DBASE-01.REC in file order to FILE (standard output\n"
    "when FILE is - or not given): vCard 4.0 (the default, or FILE ending in\n"
    ".vcf) with each card's UID, REV and PRODID, or CSV with a header row (FILE\n"
    "ending in .csv), UTF-8. --vdir writes one vCard file per card, named after\n"
    "its UID, into the folder VDIR (vdirsyncer's layout, fileext = \".vcf\"); a\n"
    "file that holds the card's UID already is written over, keeping what the\n"
    "card has no place for. Reads card files of any length, also while orvan\n"
    "runs. What a card holds that cannot come back exactly is reported on\n"
    "standard error.\n"
    "--format ics (or FILE ending in .ics) writes the birthdays instead: an\n"
    "iCalendar file with one yearly all-day event per card with a date of birth,\n"
    "its UID the card's UID with -birthday after it; 29 February falls on 28\n"
    "February in other years, a date without a year starts in 1604 with\n"
    "X-APPLE-OMIT-YEAR. --vdir writes one .ics per birthday into VDIR\n"
    "(fileext = \".ics\"), removing the event files of this program whose card\n"
    "has no birthday any more. --format remind writes REM lines for remind.\n"
    "--remind DAYS adds an alarm (remind: a warning) that many days before.\n";

constexpr const char* kImportUsage =
    "Usage: orvan-cards [--dir DIR] import [--format vcard|csv]\n"
    "                   [--keep-duplicates | --update] [--only CODE[,CODE...]]\n"
    "                   [--code NAME=CODE ...] [--first N] [--dry-run] [--verbose]\n"
    "                   FILE|VDIR\n"
    "Adds the cards of FILE (vCard 2.1, 3.0 or 4.0; CSV of orvan-cards, Google\n"
    "Contacts, Outlook or Thunderbird; UTF-8, UTF-16 with or without its byte order\n"
    "mark, or Windows-1252; - for standard input; or a folder of .vcf files) after\n"
    "the cards of DBASE-01.REC, and keeps the card file as it was as DBASE-01.BAK.\n"
    "A card whose UID is that of a card in the file updates that card, field by\n"
    "field, instead. Prints one summary line, then a line for each value that more\n"
    "than three cards lost, then one line for each card added or updated that lost\n"
    "or changed something else. A card of no known UID that is equal in last name,\n"
    "first name and home phone to one already there (a card with no name: equal in\n"
    "every field) is skipped unless --keep-duplicates; one of the last name, first\n"
    "name and initial of exactly one card there is reported as maybe the same and\n"
    "not added: --update updates that card's changed fields, --keep-duplicates adds\n"
    "it.\n"
    "--only takes the cards whose look-up code or first category is one of the\n"
    "CODEs (a to z in either case), --code NAME=CODE (again for more) gives the\n"
    "cards of the category NAME the look-up code CODE, --first N the first N cards\n"
    "to add; an import that would take the file past the cards the program can load\n"
    "is refused whole. --dry-run reports without writing; --verbose also lists the\n"
    "cards skipped, unchanged or left out, and every loss on its card.\n"
    "Refused while orvan runs in the folder.\n";

constexpr const char* kListUsage =
    "Usage: orvan-cards [--dir DIR] list [FILE|VDIR]\n"
    "Prints one line per card of DBASE-01.REC (or of the vCard or CSV file, or\n"
    "the folder of .vcf files, as an import would read them): slot, last name,\n"
    "first name, middle initial, home phone and work phone, UTF-8.\n";

// The 126 is typed into the text and not taken from a constant, so it must be edited when the card
// limit changes.
constexpr const char* kSyncUsage =
    "Usage: orvan-cards [--dir DIR] sync VDIR\n"
    "Keeps DBASE-01.REC and the folder VDIR of .vcf files (a vdir, as vdirsyncer\n"
    "and khard use it; made when missing) equal, both ways: a card added, changed\n"
    "or deleted on one side since the last sync is added, changed or deleted on\n"
    "the other. A card changed on both sides is merged field by field; where both\n"
    "changed a field, DBASE-01.REC's value wins and VDIR's version is kept under\n"
    "the name the report gives. A card met on both sides (the same name and home\n"
    "phone) is paired, not added. VDIR is changed file by file; a file another\n"
    "program changed meanwhile is left for the next sync. Cards past the 126 the\n"
    "program loads stay in VDIR. The state of the last sync is DBASE-01.SYN.\n"
    "Refused while orvan runs in the folder. Exit status 1 when refused, when a\n"
    "card found no room or a file step failed.\n";

constexpr const char* kMergeUsage =
    "Usage: orvan-cards [--dir DIR] merge A B\n"
    "Merges two versions of one card, the files A and B, field by field against\n"
    "the card as the last sync of DIR left it (a field changed on one side takes\n"
    "that side's value; changed on both, A's), and writes the merged card into\n"
    "both files; what the card has no place for stays as B has it. B's version\n"
    "is first kept in the vdir beside the card where both changed a field. For\n"
    "vdirsyncer: conflict_resolution = [\"command\", \"orvan-cards\", \"--dir\",\n"
    "\"DIR\", \"merge\"] in the pair whose storage a is the vdir of the sync.\n"
    "Exit status 1, with the reason, when nothing was merged.\n";

// --code NAME=CODE: a category's name and the look-up code it gives.
std::pair<std::string, std::string> CodeMapping(const std::string& given,
                                                const std::vector<std::pair<std::string, std::string>>& before) {
  // Splits at the last equals sign, so a category name may contain one but a code may not:
  // "Work=Old=W" gives the name "Work=Old" and the code "W".
  const size_t eq = given.rfind('=');
  const std::string name(TrimSpace(eq == std::string::npos ? given : given.substr(0, eq)));
  // The missing sign is tested before eq is used, because npos + 1 wraps round to 0 and substr
  // would then take the whole text as the code.
  const std::string code(TrimSpace(eq == std::string::npos ? "" : given.substr(eq + 1)));
  // Tested after trimming, so "=W", "Work=" and " = " are refused just like a text with no equals
  // sign.
  if (eq == std::string::npos || name.empty() || code.empty())
    throw UsageError{"--code takes NAME=CODE (a category and a look-up code), not " + given};
  // The width belongs to the card's code field, so the code is measured in CP437 and not in UTF-8:
  // an accented letter such as é counts as 1 there, though it is two bytes in the argument.
  const size_t width = static_cast<size_t>(LayoutOf(kCode).width);
  if (Cp437FromUtf8(code).size() > width)
    throw UsageError{"--code " + given + ": a look-up code has at most " + std::to_string(width) + " characters"};
  // Names are compared without regard to case, so "Work=W" followed by "work=X" is refused rather
  // than leaving two codes for one category. Two names may still share one code.
  for (const auto& [other, _] : before)
    if (EqualNoCase(other, name)) throw UsageError{"--code names " + name + " twice"};
  // The code goes back as trimmed text from the argument; the CP437 form above serves only to
  // measure it.
  return {name, code};
}

}  // namespace

std::string ExportUsage() { return kExportUsage; }
std::string ImportUsage() { return kImportUsage; }
std::string ListUsage() { return kListUsage; }
std::string SyncUsage() { return kSyncUsage; }
std::string MergeUsage() { return kMergeUsage; }

// Fills the request first and checks it afterwards, but all checks stand before the call to
// Export, so a usage error ends the verb before the export starts.
int RunExport(const CommandLine& line, VerbOutput& to) {
  NoOperand(line);
  transfers::ExportRequest r;
  r.dir = line.dir;
  // The checks below go by this resolved format and not by the text of --format, so it has to be
  // set before them.
  r.format = ExportFormatOption(line);
  // An option not given and one given an empty value both end up as an empty string here; the Has
  // checks further down tell the two apart.
  r.output = line.Value("-o").value_or("");
  r.vdir = line.Value("--vdir").value_or("");
  const bool calendar = r.format == formats::Format::Ics || r.format == formats::Format::Remind;
  if (const std::optional<std::string> days = line.Value("--remind")) {
    // Refused rather than ignored, since a day count has no meaning for an export of whole cards.
    // Without --remind, remind_days keeps the default of ExportRequest.
    if (!calendar) throw UsageError{"--remind goes with --format ics or remind"};
    r.remind_days = DayCount("--remind", *days, 366);
  }
  if (!r.vdir.empty() && r.format == formats::Format::Remind)
    throw UsageError{"--vdir writes vCard or iCalendar files, not remind's lines"};
  // Catches -o "" on the command line, which would otherwise look the same as no -o at all and
  // lose the user's wish for a file.
  if (line.Has("-o") && r.output.empty()) throw UsageError{"-o needs a file"};
  if (line.Has("--vdir") && r.vdir.empty()) throw UsageError{"--vdir needs a folder"};
  // Any non-empty -o counts, so "-o -" together with --vdir is refused too. This stands before the
  // CSV check, so a command that breaks both rules gets this message.
  if (!r.vdir.empty() && !r.output.empty()) throw UsageError{"export takes -o or --vdir, not both"};
  if (!r.vdir.empty() && r.format == formats::Format::Csv) throw UsageError{"--vdir writes vCard files, not CSV"};
  return transfers::Export(r, to.report);
}

// Options that are absent leave the request's own defaults in place for only, codes and first; the
// flags are set outright from whether the option was given.
int RunImport(const CommandLine& line, VerbOutput& to) {
  transfers::ImportRequest r;
  r.dir = line.dir;
  r.input = OneOperand(line);
  r.format = FormatOption(line);
  r.keep_duplicates = line.Has("--keep-duplicates");
  r.dry_run = line.Has("--dry-run");
  r.verbose = line.Has("--verbose");
  r.update = line.Has("--update");
  // The two give opposite orders for a card that may be the same as one in the file: update that
  // card, or add a second one.
  if (r.update && r.keep_duplicates) throw UsageError{"import takes --update or --keep-duplicates, not both"};
  if (const std::optional<std::string> only = line.Value("--only")) r.only = OnlyOption(*only, true);
  // Each call sees the mappings accepted so far, which is how a repeated name is found. The new
  // pair is appended only after CodeMapping has returned, so its reference to r.codes is no longer
  // in use when the vector grows.
  for (const std::string& given : line.Values("--code")) r.codes.push_back(CodeMapping(given, r.codes));
  if (const std::optional<std::string> first = line.Value("--first")) r.first = CardCount(*first);
  if (r.input.empty()) throw UsageError{"import needs a FILE"};
  return transfers::Import(r, to.report);
}

// Unlike RunImport, an empty input is passed on and not refused, because list without an operand
// prints the card file itself.
int RunList(const CommandLine& line, VerbOutput& to) {
  transfers::ListRequest r;
  r.dir = line.dir;
  r.input = OneOperand(line);
  r.format = FormatOption(line);
  return transfers::List(r, to.report);
}

int RunSync(const CommandLine& line, VerbOutput& to) {
  const std::string vdir = OneOperand(line);
  // Import reads "-" as standard input, but sync also writes to its operand and needs a real
  // folder, so that name is refused here.
  if (vdir.empty() || vdir == "-") throw UsageError{"sync needs a folder VDIR"};
  return transfers::SyncCards(line.dir, vdir, to.report);
}

// The order of the operands matters: the first is A, whose value wins where both versions changed
// a field, so swapping them changes the merged card.
int RunMerge(const CommandLine& line, VerbOutput& to) {
  if (line.operands.size() != 2) throw UsageError{"merge needs two files A B"};
  return transfers::MergeConflict(line.dir, line.operands[0], line.operands[1], to.report);
}

}  // namespace orvan::verbs
