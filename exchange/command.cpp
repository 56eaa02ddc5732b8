#include "exchange/command.h"

#include <sys/stat.h>

#include <fstream>

#include "exchange/card_export.h"
#include "exchange/card_source.h"
#include "exchange/csv_columns.h"
#include "exchange/import.h"
#include "exchange/options.h"
#include "exchange/report.h"
#include "files/io_error.h"

#ifndef ORVAN_VERSION
#define ORVAN_VERSION "unknown"
#endif

namespace orvan::exchange {
namespace {

constexpr const char* kUsage =
    "Usage: orvan-cards [--dir DIR] VERB [OPTIONS]\n"
    "Moves the cards of DBASE-01.REC (in the current folder, or in DIR) to and\n"
    "from vCard and CSV files, and puts them on paper.\n"
    "  export [--format vcard|csv] [-o FILE]   write every card (vCard 4.0 or CSV)\n"
    "  import [--format vcard|csv] [--keep-duplicates] [--dry-run] FILE\n"
    "                                          add the cards of FILE after the cards\n"
    "  list                                    one line per card\n"
    "  labels (-o FILE | --print) [OPTIONS]    address labels on label sheets (PDF)\n"
    "  book (-o FILE | --print) [OPTIONS]      a phone list sorted by name (PDF)\n"
    "orvan-cards VERB --help tells more of a verb. Exit status: 0 done, 1 refused\n"
    "or failed (the card file as it was), 2 a usage error, 3 the cards imported\n"
    "but a later step failed.\n";

constexpr const char* kExportUsage =
    "Usage: orvan-cards [--dir DIR] export [--format vcard|csv] [-o FILE]\n"
    "Writes every card of DBASE-01.REC in file order to FILE (standard output\n"
    "when FILE is - or not given): vCard 4.0 (the default, or FILE ending in\n"
    ".vcf) or CSV with a header row (FILE ending in .csv), UTF-8. Reads card\n"
    "files of any length, also while orvan runs. What a card holds that cannot\n"
    "come back exactly is reported on standard error.\n";

constexpr const char* kImportUsage =
    "Usage: orvan-cards [--dir DIR] import [--format vcard|csv] [--keep-duplicates]\n"
    "                   [--dry-run] FILE\n"
    "Adds the cards of FILE (vCard 2.1, 3.0 or 4.0, or CSV with a header row;\n"
    "UTF-8 or UTF-16 with its byte order mark; - for standard input) after the\n"
    "cards of DBASE-01.REC. Every value that does not fit the card is reported\n"
    "on standard error, card by card. A card equal in last name, first name and\n"
    "home phone to one already in the file (a card with no name: equal in every\n"
    "field) is skipped unless --keep-duplicates. An import that would take the\n"
    "file past the cards the program can load is refused whole. --dry-run\n"
    "reports without writing. Refused while orvan runs in the folder.\n";

constexpr const char* kListUsage =
    "Usage: orvan-cards [--dir DIR] list\n"
    "Prints one line per card of DBASE-01.REC: slot, last name, first name,\n"
    "middle initial, home phone and work phone, UTF-8.\n";

int Export(const Options& o, Report& report) {
  std::vector<CardRecord> cards = CardsToExport(o, report);
  Format f = o.format != Format::Unset ? o.format : FormatOfName(o.output);
  if (f == Format::Unset) f = Format::Vcard;
  std::string text = f == Format::Csv ? CsvHeader() : std::string();
  long n = 0;
  for (const CardRecord& c : cards) {
    ++n;
    std::vector<std::string> notes;
    text += f == Format::Csv ? CardToCsv(c, notes) : CardToVcard(c, notes);
    for (const std::string& note : notes) report.Note(CardLabel(n, CardName(c)) + ": " + note);
  }
  if (o.output.empty() || o.output == "-") {
    report.Output(text);
    report.FinishOutput();
  } else {
    // Never over the card file itself.
    struct stat a, b;
    if (::stat(o.output.c_str(), &a) == 0 && ::stat(CardFilePath(o).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
      throw IoError(err::kPathFileAccess, o.output + ": is the card file itself");
    std::ofstream file(o.output, std::ios::binary | std::ios::trunc);
    if (!file) ThrowErrno("create", o.output);
    file << text;
    file.close();
    if (!file) ThrowErrno("write", o.output);
  }
  report.Note(CardFilePath(o) + ": " + Cards(cards.size()) + " exported");
  return 0;
}

int List(const Options& o, Report& report) {
  std::vector<CardRecord> cards = CardsToExport(o, report);
  std::string text;
  int slot = 0;
  for (const CardRecord& c : cards) text += ListLine(++slot, c) + "\n";
  report.Output(text);
  report.FinishOutput();
  return 0;
}

// labels and book: the cards as export reads them, made into a PDF by paper/.
int Paper(const Options& o, std::ostream& out, std::ostream& err, Report& report) {
  return paper::RunPaper(o.paper, CardsToExport(o, report), CardFilePath(o), out, err);
}

}  // namespace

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
      report.Output(o.version                    ? std::string("orvan-cards ") + ORVAN_VERSION + "\n"
                    : o.verb == "export"         ? kExportUsage
                    : o.verb == "import"         ? kImportUsage
                    : o.verb == "list"           ? kListUsage
                    : paper::IsPaperVerb(o.verb) ? paper::PaperUsage(o.verb)
                                                 : kUsage);
      report.FinishOutput();
      return 0;
    }
    if (o.verb == "export") return Export(o, report);
    if (o.verb == "import") return Import(o, report);
    if (paper::IsPaperVerb(o.verb)) return Paper(o, out, err, report);
    return List(o, report);
  } catch (const IoError& e) {
    report.Error(e.what());
    return 1;
  } catch (const std::bad_alloc&) {
    report.Error("out of memory");
    return 1;
  }
}

}  // namespace orvan::exchange
