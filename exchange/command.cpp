/*
 * Runs one orvan-cards command line and returns its exit status. RunCommand parses the arguments,
 * answers help and version requests, and otherwise hands the options to the function of the verb,
 * with one Report carrying both the output and the messages. Export, List and Paper get their
 * cards from CardsToExport, except that List reads a named file or folder the way an import does.
 * Before a vCard export, ExportIdentities settles the UIDs, and it may read the cards again while
 * doing so. Errors in reading or writing travel up as IoError and become a status in RunCommand
 * alone.
 */
#include "exchange/command.h"

#include <optional>

#include "cards/card_file.h"
#include "cards/card_folder_files.h"
#include "cards/identity_file.h"
#include "exchange/card_export.h"
#include "exchange/card_source.h"
#include "exchange/card_sync.h"
#include "exchange/csv_columns.h"
#include "exchange/import.h"
#include "exchange/options.h"
#include "exchange/report.h"
#include "exchange/vdir_export.h"
#include "files/io_error.h"
#include "files/output_file.h"

#ifndef ORVAN_VERSION
// Used only when the build does not define ORVAN_VERSION; --version then prints "orvan-cards
// unknown".
#define ORVAN_VERSION "unknown"
#endif

namespace orvan::exchange {
namespace {

// The exit statuses promised here are the ones RunCommand returns, so the two have to change
// together.
constexpr const char* kUsage =
    "Usage: orvan-cards [--dir DIR] VERB [OPTIONS]\n"
    "Moves the cards of DBASE-01.REC (in the current folder, or in DIR) to and\n"
    "from vCard and CSV files, keeps them in sync with a folder of vCard files,\n"
    "and puts them on paper.\n"
    "  export [--format vcard|csv] [-o FILE | --vdir VDIR]\n"
    "                                          write every card (vCard 4.0 or CSV)\n"
    "  import [OPTIONS] FILE|VDIR              add the cards of FILE after the cards\n"
    "  list [FILE|VDIR]                        one line per card\n"
    "  sync VDIR                               keep the cards and VDIR equal, both ways\n"
    "  labels (-o FILE | --print) [OPTIONS]    address labels on label sheets (PDF)\n"
    "  book (-o FILE | --print) [OPTIONS]      a phone list sorted by name (PDF)\n"
    "orvan-cards VERB --help tells more of a verb. Exit status: 0 done, 1 refused\n"
    "or failed (the card file as it was), 2 a usage error, 3 the cards imported\n"
    "but a later step failed.\n";

// The defaults told here are decided in Export: standard output for no FILE or "-", and vCard when
// neither the option nor the file name gives a format.
constexpr const char* kExportUsage =
    "Usage: orvan-cards [--dir DIR] export [--format vcard|csv] [-o FILE | --vdir VDIR]\n"
    "Writes every card of DBASE-01.REC in file order to FILE (standard output\n"
    "when FILE is - or not given): vCard 4.0 (the default, or FILE ending in\n"
    ".vcf) with each card's UID, REV and PRODID, or CSV with a header row (FILE\n"
    "ending in .csv), UTF-8. --vdir writes one vCard file per card, named after\n"
    "its UID, into the folder VDIR (vdirsyncer's layout, fileext = \".vcf\"); a\n"
    "file that holds the card's UID already is written over, keeping what the\n"
    "card has no place for. Reads card files of any length, also while orvan\n"
    "runs. What a card holds that cannot come back exactly is reported on\n"
    "standard error.\n";

constexpr const char* kImportUsage =
    "Usage: orvan-cards [--dir DIR] import [--format vcard|csv] [--keep-duplicates]\n"
    "                   [--only CODE] [--first N] [--dry-run] [--verbose] FILE|VDIR\n"
    "Adds the cards of FILE (vCard 2.1, 3.0 or 4.0; CSV of orvan-cards, Google\n"
    "Contacts, Outlook or Thunderbird; UTF-8, UTF-16 with or without its byte\n"
    "order mark, or Windows-1252; - for standard input; or a folder of .vcf\n"
    "files) after the cards of DBASE-01.REC, and keeps the card file as it was\n"
    "as DBASE-01.BAK. A card whose UID is that of a card in the file updates\n"
    "that card, field by field, instead. Prints one summary line, then one line\n"
    "for each card added or updated that lost or changed a value. A card of no\n"
    "known UID that is equal in last name, first name and home phone to one\n"
    "already there (a card with no name: equal in every field) is skipped unless\n"
    "--keep-duplicates. --only CODE takes the cards whose look-up code or first\n"
    "category is CODE, --first N the first N cards to add; an import that would\n"
    "take the file past the cards the program can load is refused whole.\n"
    "--dry-run reports without writing; --verbose also lists the cards skipped,\n"
    "unchanged or left out. Refused while orvan runs in the folder.\n";

constexpr const char* kListUsage =
    "Usage: orvan-cards [--dir DIR] list [FILE|VDIR]\n"
    "Prints one line per card of DBASE-01.REC (or of the vCard or CSV file, or\n"
    "the folder of .vcf files, as an import would read them): slot, last name,\n"
    "first name, middle initial, home phone and work phone, UTF-8.\n";

// The 126 is typed into the text, so a change of the program's card limit does not reach it by
// itself.
constexpr const char* kSyncUsage =
    "Usage: orvan-cards [--dir DIR] sync VDIR\n"
    "Keeps DBASE-01.REC and the folder VDIR of .vcf files (a vdir, as vdirsyncer\n"
    "and khard use it; made when missing) equal, both ways: a card added, changed\n"
    "or deleted on one side since the last sync is added, changed or deleted on\n"
    "the other. A card changed on both sides keeps DBASE-01.REC's version; the\n"
    "other is kept in VDIR under the name the report gives. Cards past the 126\n"
    "the program loads are not added and stay in VDIR. The state of the last sync\n"
    "is DBASE-01.SYN. Refused while orvan runs in the folder. Exit status 1 when\n"
    "refused or when a card found no room.\n";

// The cards' identities for an export. New UIDs go to the side file, under
// the card file's lock, before anything is exported, so that the next export
// gives every card the same UID. While orvan holds the card file it keeps
// the side file itself; a card it could not give a UID gets one for this
// export alone (`provisional` says so).
std::vector<CardIdentity> ExportIdentities(const Options& o, std::vector<CardRecord>& cards, Report& report,
                                           bool& provisional) {
  provisional = false;
  Folder folder(o.dir);
  // This first look takes no lock. When no UID had to be minted, nothing needs writing, and the
  // export goes on even while another program holds the card file.
  RecordIdentities found = IdentifyRecords(folder, cards);
  if (found.minted > 0) {
    // Holds the card file until the end of this block, so that the second reading, the second
    // IdentifyRecords and the write of the side file see the same cards.
    CardFile lock(folder, true);
    try {
      lock.OpenCardFile();
    } catch (const IoError& e) {
      // This path returns early, so the notes are given here. `cards` is still the list of the
      // first look, which found.ids matches position by position.
      for (const std::string& note : found.notes) report.Note(note);
      report.Error(std::string(e.what()) + "; " + Cards(static_cast<size_t>(found.minted)) + " without a UID in " +
                   kIdentityFileName + " have one for this export only");
      provisional = true;
      return found.ids;
    }
    size_t partial = 0;
    cards = ReadCardFile(o, partial);  // as it is under the lock
    if (IsSeedOnly(cards)) cards.clear();
    // The UIDs of the first look are thrown away: the cards may have changed before the lock was
    // taken, and the ids have to match the list just read.
    found = IdentifyRecords(folder, cards);
    std::vector<IdentityEntry> entries;
    // Records count from 1 and the vectors from 0: cards[0] goes into the side file as record 1.
    for (size_t n = 0; n < cards.size(); ++n) entries.push_back({static_cast<int64_t>(n + 1), found.ids[n], {}});
    WriteIdentityFile(folder, entries);
  }
  for (const std::string& note : found.notes) report.Note(note);
  return found.ids;
}

int Export(const Options& o, Report& report) {
  // Never over a file of the card folder.
  if (!o.output.empty() && o.output != "-") RefuseCardFolderFile(o.output, o.dir);
  std::vector<CardRecord> cards = CardsToExport(o, report);
  // An explicit --format wins over the ending of the file name, and vCard is what remains when
  // neither decides.
  Format f = o.format != Format::Unset ? o.format : FormatOfName(o.output);
  if (f == Format::Unset) f = Format::Vcard;
  std::vector<CardIdentity> ids;
  bool provisional = false;
  // Has to come before anything is made from `cards`, because the call may replace the list. For
  // CSV `ids` stays empty.
  if (f == Format::Vcard) ids = ExportIdentities(o, cards, report, provisional);
  if (!o.vdir.empty()) {
    // A file under a UID of this export alone would be a second card once
    // the card has its own.
    if (provisional) {
      report.Error(o.vdir + ": nothing exported; export --vdir again when orvan has ended");
      return 1;
    }
    const long written = ExportToVdir(o.vdir, cards, ids, report);
    report.Note(CardFilePath(o) + ": " + Cards(cards.size()) + " exported to " + o.vdir + " (" +
                std::to_string(written) + (written == 1 ? " file" : " files") + " written)");
    return 0;
  }
  // The whole text is built before any of it is written, so a failure up to that point leaves an
  // existing output file as it was.
  std::string text = f == Format::Csv ? CsvHeader() : std::string();
  // Taken once, so that an export running over midnight gives every card the same date.
  const Ymd today = Today();
  long n = 0;
  for (const CardRecord& c : cards) {
    ++n;
    std::vector<std::string> notes;
    // n already counts this card, so its identity is at n - 1. Only the vCard branch touches
    // `ids`, which is empty for CSV.
    text += f == Format::Csv ? CardToCsv(c, notes) : CardToVcard(c, notes, today, &ids[static_cast<size_t>(n - 1)]);
    for (const std::string& note : notes) report.Note(CardLabel(n, CardName(c)) + ": " + note);
  }
  if (o.output.empty() || o.output == "-") {
    report.Output(text);
    report.FinishOutput();
  } else {
    WriteOutputFile(o.output, text);
  }
  report.Note(CardFilePath(o) + ": " + Cards(cards.size()) + " exported");
  return 0;
}

// Numbers the lines from 1 in the order read. For a file or folder the number is therefore the
// place in that input, not a record of the card file.
int List(const Options& o, Report& report) {
  std::string text;
  int slot = 0;
  if (!o.input.empty()) {
    // A file or a folder of cards, as an import reads them.
    std::optional<std::vector<ImportedCard>> cards = ReadImportSource(o, report, "listed");
    // No value means that the source could not be listed, which ends the verb with status 1.
    if (!cards) return 1;
    for (const ImportedCard& c : *cards) text += ListLine(++slot, c.card) + "\n";
    report.Output(text);
    report.FinishOutput();
    return 0;
  }
  std::vector<CardRecord> cards = CardsToExport(o, report);
  for (const CardRecord& c : cards) text += ListLine(++slot, c) + "\n";
  report.Output(text);
  report.FinishOutput();
  return 0;
}

// labels and book: the cards as export reads them, made into a PDF by paper/.
int Paper(const Options& o, std::ostream& out, std::ostream& err, Report& report) {
  // Gets the two streams themselves besides the cards, and its return value becomes the exit
  // status.
  return paper::RunPaper(o.paper, CardsToExport(o, report), CardFilePath(o), out, err);
}

}  // namespace

// Parsing has a try block of its own because its failures are usage errors, status 2; an IoError
// or exhausted memory while the verb runs gives 1. Other statuses, such as the 3 of an import,
// come from the verb's function and pass through unchanged.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Report report(out, err);
  Options o;
  try {
    o = ParseOptions(args);
  } catch (const UsageError& e) {
    report.Error(e.text + " (see orvan-cards --help)");
    return 2;
  }
  try {
    if (o.version || o.help) {
      // Version comes before help when both are asked for. Help without a verb that has its own
      // text prints the general usage.
      report.Output(o.version                    ? std::string("orvan-cards ") + ORVAN_VERSION + "\n"
                    : o.verb == "export"         ? kExportUsage
                    : o.verb == "import"         ? kImportUsage
                    : o.verb == "list"           ? kListUsage
                    : o.verb == "sync"           ? kSyncUsage
                    : paper::IsPaperVerb(o.verb) ? paper::PaperUsage(o.verb)
                                                 : kUsage);
      report.FinishOutput();
      return 0;
    }
    if (o.verb == "export") return Export(o, report);
    if (o.verb == "import") return Import(o, report);
    if (o.verb == "sync") return SyncCards(o.dir, o.input, report);
    if (paper::IsPaperVerb(o.verb)) return Paper(o, out, err, report);
    // List takes whatever verb is left, so a new verb needs its branch above this line.
    return List(o, report);
  } catch (const IoError& e) {
    report.Error(e.what());
    return 1;
  } catch (const std::bad_alloc&) {
    // The text of an export or a list is held in memory whole, so a very large card file can end
    // here; the user gets a message and status 1 instead of an abort.
    report.Error("out of memory");
    return 1;
  }
}

}  // namespace orvan::exchange
