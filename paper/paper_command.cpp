#include "paper/paper_command.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cards/card_folder_files.h"
#include "cards/label_lines.h"
#include "files/io_error.h"
#include "files/output_file.h"
#include "paper/card_fonts.h"
#include "paper/labels.h"
#include "paper/paper_error.h"
#include "paper/phone_list.h"
#include "paper/print_system.h"
#include "text/cp437.h"
#include "text/show_controls.h"
#include "text/text_format.h"

namespace orvan::paper {
namespace {

constexpr const char* kLabelsUsage =
    "Usage: orvan-cards [--dir DIR] labels [--sheet NAME] [--address home|work]\n"
    "                   [--only CODE] [--skip N] [--frames] (-o FILE | --print [-d PRINTER])\n"
    "Writes an address label for each card, in card file order, on sheets of\n"
    "labels, as a PDF: the name, the street and \"city, state ZIP\", as the print\n"
    "menu's label. A card with nothing in that address is left out and named.\n"
    "  --sheet NAME     the sheet (below); the default is avery5160 on Letter paper,\n"
    "                   l7160 on any other (PAPERSIZE, the locale's paper,\n"
    "                   /etc/papersize)\n"
    "  --address home|work   which address (home)\n"
    "  --only CODE      only the cards of that look-up code (exactly, capitals too)\n"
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
    "Usage: orvan-cards [--dir DIR] book [--paper SIZE] [--only CODE]\n"
    "                   (-o FILE | --print [-d PRINTER])\n"
    "Writes a phone list of the cards as a PDF: the name and both numbers of each\n"
    "card, sorted by last name and first name (accented letters with their plain\n"
    "letters, capitals with small ones), in two columns, with the date on top of\n"
    "each page and the page numbers below.\n"
    "  --paper SIZE     letter, legal, a4, a5 or WxH with a unit (210x297mm); the\n"
    "                   default is the paper of PAPERSIZE, the locale or\n"
    "                   /etc/papersize\n"
    "  --only CODE      only the cards of that look-up code (exactly, capitals too)\n"
    "  -o FILE          the PDF file (- for standard output)\n"
    "  --print          send it to the print system (lp)\n"
    "  -d PRINTER       the printer for --print (else lp's default)\n";

constexpr double kSmallestBookPaper = 100 * kPointsPerMm;
constexpr double kLargestBookPaper = 1000 * kPointsPerMm;

std::string BookPaperUnfit(const PaperSize& p) {
  const bool fits = p.width >= kSmallestBookPaper && p.height >= kSmallestBookPaper && p.width <= kLargestBookPaper &&
                    p.height <= kLargestBookPaper;
  return fits ? "" : "the phone list needs paper of 100 to 1000 mm each way";
}

bool IsLabels(std::string_view verb) { return verb == "labels"; }

// A line of the report on standard error, with every control character in
// it (of a name, a file's name, a look-up code typed) shown as plain
// characters, as every report line of orvan-cards.
void Tell(std::ostream& err, const std::string& line) { err << ShowControls(line) << "\n"; }

int SkipCount(const std::string& text) {
  int v = -1;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || v < 0) throw PaperUsageError("--skip takes a whole number, not " + text);
  return v;
}

// The name a report gives a card: its list name, or its slot alone.
std::string CardLabel(size_t index, const CardRecord& card) {
  const std::string name = EntryOf(card).name;
  return "card " + std::to_string(index + 1) + (name.empty() ? "" : " (" + name + ")");
}

// The date on the phone list: today, or the day of SOURCE_DATE_EPOCH, for a
// list made again alike.
std::time_t Now() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    long long v = 0;
    const char* end = epoch + std::strlen(epoch);
    auto [p, ec] = std::from_chars(epoch, end, v);
    if (ec == std::errc() && p == end && *epoch && v >= 0) return static_cast<std::time_t>(v);
  }
  return std::time(nullptr);
}

std::string DateText(std::time_t t) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

// Writes the PDF to its file in one step, or to standard output.
void WriteOutput(const std::string& path, const std::string& pdf, std::ostream& out) {
  if (path == "-") {
    out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    out.flush();
    if (!out) throw IoError(err::kDiskFull, "standard output: write failed");
    return;
  }
  WriteOutputFile(path, pdf);
}

struct Made {
  std::string pdf;
  std::string what;  // "38 labels on 2 sheets of avery5160 (30 a sheet)"
  std::string title;
  std::vector<std::string> lp_options;
};

// `chosen`: the places in `cards` of the cards to put on paper.
Made MakeLabels(const PaperOptions& o, const std::vector<CardRecord>& cards, const std::vector<size_t>& chosen,
                std::ostream& err) {
  std::vector<LabelText> labels;
  for (size_t n : chosen) {
    if (!HasAddress(cards[n], o.work)) {
      Tell(err, CardLabel(n, cards[n]) + ": no " + (o.work ? "work" : "home") + " address; left out");
      continue;
    }
    labels.push_back(LabelTextOf(cards[n], o.work));
  }
  if (labels.empty())
    throw PaperError(std::string("no card has a ") + (o.work ? "work" : "home") + " address to print");
  LabelLayout layout{o.sheet, o.skip, o.frames};
  Made m;
  m.title = "Address labels";
  m.pdf = LabelsPdf(labels, layout, CardFonts(), PdfInfo{m.title, Now()});
  const int sheets = SheetCount(layout, static_cast<int>(labels.size()));
  m.what = std::to_string(labels.size()) + (labels.size() == 1 ? " label" : " labels") + " on " +
           std::to_string(sheets) + (sheets == 1 ? " sheet" : " sheets") + " of " + o.sheet.name + " (" +
           std::to_string(o.sheet.PerPage()) + " a sheet" +
           (o.skip ? ", from label " + std::to_string(o.skip + 1) : std::string()) + ")";
  // Labels only fit their places at the actual size.
  m.lp_options = {"media=" + MediaName(o.sheet.paper), "print-scaling=none"};
  return m;
}

Made MakeBook(const PaperOptions& o, const std::vector<CardRecord>& cards, const std::vector<size_t>& chosen,
              std::ostream& err) {
  std::vector<CardRecord> listed;
  for (size_t n : chosen) {
    if (!HasListing(cards[n])) {
      Tell(err, CardLabel(n, cards[n]) + ": no name and no number; left out");
      continue;
    }
    listed.push_back(cards[n]);
  }
  if (listed.empty()) throw PaperError("no card has a name or a number to list");
  std::vector<ListEntry> entries;
  for (size_t i : ListOrder(listed)) entries.push_back(EntryOf(listed[i]));
  Made m;
  m.title = "Phone list";
  const std::time_t now = Now();
  int pages = 0;
  m.pdf = PhoneListPdf(entries, o.paper, DateText(now), CardFonts(), PdfInfo{m.title, now}, &pages);
  m.what = std::to_string(entries.size()) + (entries.size() == 1 ? " card" : " cards") + " on " +
           std::to_string(pages) + (pages == 1 ? " page" : " pages");
  m.lp_options = {"media=" + MediaName(o.paper)};
  return m;
}

}  // namespace

bool IsPaperVerb(std::string_view verb) { return verb == "labels" || verb == "book"; }

PaperOptions ParsePaperOptions(std::string_view verb, const std::vector<std::string>& args) {
  PaperOptions o;
  o.verb = verb;
  const bool labels = IsLabels(verb);
  std::string sheet, paper;
  bool have_output = false, have_printer = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    std::optional<std::string> inline_value;
    if (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos) {
      inline_value = a.substr(a.find('=') + 1);
      a = a.substr(0, a.find('='));
    }
    auto value = [&](const char* what) {
      if (inline_value) return *inline_value;
      if (i + 1 >= args.size()) throw PaperUsageError(a + " needs " + what);
      return args[++i];
    };
    auto flag = [&]() {
      if (inline_value) throw PaperUsageError(a + " takes no value");
    };
    if (a == "-o") {
      o.output = value("a file");
      have_output = true;
    } else if (a == "--print") {
      flag();
      o.print = true;
    } else if (a == "-d") {
      o.printer = value("a printer");
      have_printer = true;
    } else if (a == "--only") {
      o.only = value("a look-up code");
    } else if (labels && a == "--sheet") {
      sheet = value("a sheet name");
    } else if (labels && a == "--address") {
      const std::string which = value("home or work");
      if (which != "home" && which != "work") throw PaperUsageError("--address takes home or work, not " + which);
      o.work = which == "work";
    } else if (labels && a == "--skip") {
      o.skip = SkipCount(value("a number"));
    } else if (labels && a == "--frames") {
      flag();
      o.frames = true;
    } else if (!labels && a == "--paper") {
      paper = value("a paper size");
    } else {
      throw PaperUsageError((a.rfind('-', 0) == 0 ? "unknown option " : "unexpected argument ") + a + " for " +
                            std::string(verb));
    }
  }
  if (have_output == o.print) throw PaperUsageError(std::string(verb) + " needs either -o FILE or --print");
  if (have_printer && !o.print) throw PaperUsageError("-d goes with --print");
  if (have_printer && !IsPrinterName(o.printer))
    throw PaperUsageError("-d " + o.printer + ": not a printer name (printable, no blanks, not starting with -)");
  if (have_output && o.output.empty()) throw PaperUsageError("-o needs a file");
  if (o.only && Cp437FromUtf8(*o.only).size() > static_cast<size_t>(LayoutOf(kCode).width))
    throw PaperUsageError("--only " + *o.only + ": a look-up code has at most 5 characters");
  try {
    // The paper of the environment, where no option gives the paper: a
    // size there that cannot be read, or one too small or too large for the
    // phone list, is passed over with a warning naming the paper used.
    const std::string lower = LowerAZ(sheet);
    const bool default_used = labels ? sheet.empty() || (lower.rfind("custom:", 0) == 0 &&
                                                         lower.find("paper=") == std::string::npos)
                                     : paper.empty();
    const PaperSize default_paper =
        DefaultPaper(default_used ? &o.warnings : nullptr, labels ? PaperCheck{} : PaperCheck{BookPaperUnfit});
    if (labels) {
      o.sheet = sheet.empty() ? DefaultSheet(default_paper) : SheetByName(sheet, default_paper);
      if (o.skip >= o.sheet.PerPage())
        throw PaperUsageError("--skip " + std::to_string(o.skip) + ": a sheet of " + o.sheet.name + " has only " +
                              std::to_string(o.sheet.PerPage()) + " labels");
    } else {
      const std::optional<PaperSize> p = paper.empty() ? default_paper : ParsePaper(paper);
      if (!p) throw PaperUsageError("--paper " + paper + ": not a paper size (" + KnownPapers() + ")");
      const std::string unfit = BookPaperUnfit(*p);
      if (!unfit.empty()) throw PaperUsageError("--paper " + paper + ": " + unfit);
      o.paper = *p;
    }
  } catch (const PaperError& e) {
    throw PaperUsageError(e.what());
  }
  return o;
}

std::string PaperUsage(std::string_view verb) {
  if (!IsLabels(verb)) return kBookUsage;
  std::string usage = kLabelsUsage;
  for (const Sheet& s : BuiltInSheets()) {
    std::string name = s.name, paper = MediaName(s.paper);
    name.resize(11, ' ');
    paper.resize(7, ' ');
    usage += "  " + name + paper + s.description + "\n";
  }
  return usage + kCustomUsage;
}

int RunPaper(const PaperOptions& o, const std::vector<CardRecord>& cards, const std::string& card_file,
             std::ostream& out, std::ostream& err) {
  for (const std::string& w : o.warnings) Tell(err, "orvan-cards: " + w);
  try {
    if (!o.print && o.output != "-") {
      const size_t slash = card_file.rfind('/');
      RefuseCardFolderFile(o.output, slash == std::string::npos ? "." : card_file.substr(0, slash + 1));
    }
    std::vector<size_t> chosen;
    const std::string code = Cp437FromUtf8(o.only.value_or(""));
    for (size_t n = 0; n < cards.size(); ++n)
      if (!o.only || TrimShownBlanks(cards[n].Text(kCode)) == TrimShownBlanks(code)) chosen.push_back(n);
    if (chosen.empty())
      throw PaperError(o.only ? "no card has the look-up code \"" + *o.only + "\"" : std::string("no cards"));
    const Made m = IsLabels(o.verb) ? MakeLabels(o, cards, chosen, err) : MakeBook(o, cards, chosen, err);
    if (o.print) {
      SendToPrintSystem(m.pdf, PrintJob{o.printer, m.title, m.lp_options});
      Tell(err, "sent to the print system: " + m.what);
    } else {
      WriteOutput(o.output, m.pdf, out);
      Tell(err, (o.output == "-" ? "standard output" : o.output) + ": " + m.what);
    }
    return 0;
  } catch (const PaperError& e) {
    Tell(err, std::string("orvan-cards: ") + e.what() + "; nothing " + (o.print ? "printed" : "written"));
  } catch (const IoError& e) {
    Tell(err, std::string("orvan-cards: ") + e.what() + "; nothing written");
  }
  return 1;
}

}  // namespace orvan::paper
