/*
 * Turns the parsed command line of the labels and book verbs into paper::PaperOptions and hands
 * these to paper::RunPaper with the cards to put on paper. Both verbs pass through CommonOptions
 * for the output and card choice, then add their own settings: sheet, address and skip for labels,
 * paper size for book. A bad option ends in a UsageError thrown to the caller, and a PaperError
 * raised while a sheet or size is worked out is turned into one too. Warnings about the
 * environment's paper don't stop the run; they travel in the options.
 */
#include "verbs/paper_verbs.h"

#include <charconv>
#include <optional>

#include "cards/card_record.h"
#include "paper/paper_command.h"
#include "paper/paper_error.h"
#include "paper/paper_size.h"
#include "paper/print_system.h"
#include "paper/sheets.h"
#include "text/cp437.h"
#include "text/text_format.h"
#include "transfers/card_source.h"
#include "verbs/verb_checks.h"

namespace orvan::verbs {
namespace {

// Ends at "Sheets:" because LabelsUsage appends the table of built-in sheets and then
// kCustomUsage.
constexpr const char* kLabelsUsage =
    "Usage: orvan-cards [--dir DIR] labels [--sheet NAME]\n"
    "                   [--address home|work|either] [--only CODE[,CODE...]]\n"
    "                   [--skip N] [--frames]\n"
    "                   (-o FILE | --print [-d PRINTER])\n"
    "Writes an address label for each card, in card file order, on sheets of\n"
    "labels, as a PDF: the name, the street and \"city, state ZIP\", as the print\n"
    "menu's label. A card with nothing in that address is left out and named.\n"
    "  --sheet NAME     the sheet (below); the default is avery5160 on Letter paper,\n"
    "                   l7160 on any other (PAPERSIZE, the locale's paper,\n"
    "                   /etc/papersize)\n"
    "  --address home|work|either   which address (home); either: home, else work\n"
    "  --only CODE[,CODE...]   only the cards of these look-up codes (a to z in\n"
    "                   either case)\n"
    "  --skip N         start at label N + 1 of the first sheet, for a sheet in part\n"
    "                   used already\n"
    "  --frames         a grey frame round each label, for a trial on plain paper\n"
    "  -o FILE          the PDF file (- for standard output)\n"
    "  --print          send it to the print system (lp) at its actual size\n"
    "  -d PRINTER       the printer for --print (else lp's default)\n"
    "Sheets:\n";

constexpr const char* kCustomUsage =
    "  custom:columns=C,rows=R,width=W,height=H[,hpitch=X][,vpitch=Y][,left=L][,top=T]\n"
    "             [,paper=P]  a layout by its numbers: lengths with mm, cm, in or pt;\n"
    "             the pitch (from one label's edge to the next one's) is the label's\n"
    "             size unless given, the labels are centred unless left and top are\n"
    "             given, P is letter, legal, a4, a5 or WxH with a unit\n";

constexpr const char* kBookUsage =
    "Usage: orvan-cards [--dir DIR] book [--paper SIZE] [--only CODE[,CODE...]]\n"
    "                   (-o FILE | --print [-d PRINTER])\n"
    "Writes a phone list of the cards as a PDF: the name and both numbers of each\n"
    "card, sorted by last name and first name (accented letters with their plain\n"
    "letters, capitals with small ones), in two columns, with the date on top of\n"
    "each page and the page numbers below.\n"
    "  --paper SIZE     letter, legal, a4, a5 or WxH with a unit (210x297mm); the\n"
    "                   default is the paper of PAPERSIZE, the locale or\n"
    "                   /etc/papersize\n"
    "  --only CODE[,CODE...]   only the cards of these look-up codes (a to z in\n"
    "                   either case)\n"
    "  -o FILE          the PDF file (- for standard output)\n"
    "  --print          send it to the print system (lp)\n"
    "  -d PRINTER       the printer for --print (else lp's default)\n";

// Both limits are in points, the unit PaperSize is compared in, and both are themselves allowed.
constexpr double kSmallestBookPaper = 100 * paper::kPointsPerMm;
constexpr double kLargestBookPaper = 1000 * paper::kPointsPerMm;

// Returns an empty string for paper that fits, else the reason. Width and height are tested
// separately, so 90x297mm is refused for its width alone. BookOptions uses it twice: as the check
// given to DefaultPaper and on the size finally chosen.
std::string BookPaperUnfit(const paper::PaperSize& p) {
  const bool fits = p.width >= kSmallestBookPaper && p.height >= kSmallestBookPaper && p.width <= kLargestBookPaper &&
                    p.height <= kLargestBookPaper;
  return fits ? "" : "the phone list needs paper of 100 to 1000 mm each way";
}

// Accepts a number only if it takes up the whole text: "12x" stops before the end, an empty text
// or one too large for int sets ec, and "-3" parses but is below zero. The upper limit depends on
// the sheet, so LabelsOptions tests it later.
int SkipCount(const std::string& text) {
  int v = -1;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || v < 0) throw UsageError{"--skip takes a whole number, not " + text};
  return v;
}

// What labels and book share: where the PDF goes and which cards.
paper::PaperOptions CommonOptions(const CommandLine& line) {
  NoOperand(line);
  paper::PaperOptions o;
  o.verb = line.verb;
  o.print = line.Has("--print");
  // A missing option and an empty value both become "" here, so the checks below ask Has() whether
  // the option was given.
  o.output = line.Value("-o").value_or("");
  o.printer = line.Value("-d").value_or("");
  if (const std::optional<std::string> only = line.Value("--only")) o.only = OnlyOption(*only, false);
  // Equal means both given or neither given, and each is refused; past this line exactly one
  // destination is set.
  if (line.Has("-o") == o.print) throw UsageError{line.verb + " needs either -o FILE or --print"};
  if (line.Has("-d") && !o.print) throw UsageError{"-d goes with --print"};
  if (line.Has("-d") && !paper::IsPrinterName(o.printer))
    throw UsageError{"-d " + o.printer + ": not a printer name (printable, no blanks, not starting with -)"};
  // Catches -o with an empty value, which passes the either-or test above because the option is
  // present.
  if (line.Has("-o") && o.output.empty()) throw UsageError{"-o needs a file"};
  return o;
}

}  // namespace

paper::PaperOptions LabelsOptions(const CommandLine& line) {
  paper::PaperOptions o = CommonOptions(line);
  if (const std::optional<std::string> which = line.Value("--address")) {
    using Address = paper::PaperOptions::Address;
    // The match is exact, so "Home" is refused. Without --address the default of PaperOptions
    // stays.
    if (*which == "home")
      o.address = Address::kHome;
    else if (*which == "work")
      o.address = Address::kWork;
    else if (*which == "either")
      o.address = Address::kEither;
    else
      throw UsageError{"--address takes home, work or either, not " + *which};
  }
  if (const std::optional<std::string> skip = line.Value("--skip")) o.skip = SkipCount(*skip);
  o.frames = line.Has("--frames");
  try {
    // The paper of the environment, where no option gives the paper: a
    // size there that cannot be read is passed over with a warning naming
    // the paper used.
    const std::string sheet = line.Value("--sheet").value_or("");
    // The lower-case copy serves only the tests below; SheetByName gets the name as it was typed.
    const std::string lower = LowerAZ(sheet);
    // True when the environment's paper decides the result: no sheet named, or a custom layout
    // without its own paper. "custom:columns=3,rows=8" counts, while the same with ",paper=a4"
    // doesn't.
    const bool default_used =
        sheet.empty() || (lower.rfind("custom:", 0) == 0 && lower.find("paper=") == std::string::npos);
    // The default paper is worked out in every case, as SheetByName takes it as an argument, but
    // with a null list when it has no bearing on the sheet, so that no warning is recorded about a
    // paper that isn't used.
    const paper::PaperSize default_paper = paper::DefaultPaper(default_used ? &o.warnings : nullptr);
    o.sheet = sheet.empty() ? paper::DefaultSheet(default_paper) : paper::SheetByName(sheet, default_paper);
  } catch (const paper::PaperError& e) {
    throw UsageError{e.what()};
  }
  // This has to wait until the sheet is known. With 30 labels to a sheet, 29 is the largest skip
  // and starts at label 30; 30 would leave no label on the first sheet.
  if (o.skip >= o.sheet.PerPage())
    throw UsageError{"--skip " + std::to_string(o.skip) + ": a sheet of " + o.sheet.name + " has only " +
                     std::to_string(o.sheet.PerPage()) + " labels"};
  return o;
}

paper::PaperOptions BookOptions(const CommandLine& line) {
  paper::PaperOptions o = CommonOptions(line);
  // An empty size stands for no option, so the environment's paper is used.
  const std::string size = line.Value("--paper").value_or("");
  try {
    // A size of the environment too small or too large for the phone list
    // is passed over as one that cannot be read.
    const std::optional<paper::PaperSize> p =
        size.empty() ? paper::DefaultPaper(&o.warnings, paper::PaperCheck{BookPaperUnfit}) : paper::ParsePaper(size);
    if (!p) throw UsageError{"--paper " + size + ": not a paper size (" + paper::KnownPapers() + ")"};
    // Needed for a size from --paper, which ParsePaper may read well though it is too small or
    // large for the list, such as 50x50mm.
    const std::string unfit = BookPaperUnfit(*p);
    if (!unfit.empty()) throw UsageError{"--paper " + size + ": " + unfit};
    o.paper = *p;
  } catch (const paper::PaperError& e) {
    throw UsageError{e.what()};
  }
  return o;
}

std::string LabelsUsage() {
  std::string usage = kLabelsUsage;
  for (const paper::Sheet& s : paper::BuiltInSheets()) {
    std::string name = s.name, size = paper::MediaName(s.paper);
    // Pads the name to a fixed column, so "avery5160" gets two blanks; resize would also cut a
    // name longer than 11 characters, and the next line does the same at 7.
    name.resize(11, ' ');
    size.resize(7, ' ');
    usage += "  " + name + size + s.description + "\n";
  }
  return usage + kCustomUsage;
}

std::string BookUsage() { return kBookUsage; }

// The cards as export reads them, made into a PDF by paper/.
int RunLabels(const CommandLine& line, VerbOutput& to) {
  // The options are worked out first, so a usage error ends the command before any card is read.
  const paper::PaperOptions o = LabelsOptions(line);
  return paper::RunPaper(o, transfers::CardsToExport(line.dir, to.report), transfers::CardFilePath(line.dir), to.out,
                         to.err);
}

int RunBook(const CommandLine& line, VerbOutput& to) {
  const paper::PaperOptions o = BookOptions(line);
  return paper::RunPaper(o, transfers::CardsToExport(line.dir, to.report), transfers::CardFilePath(line.dir), to.out,
                         to.err);
}

}  // namespace orvan::verbs
