/*
 * Turns the chosen cards into one PDF, address labels or a phone list, and delivers it to a file,
 * standard output or the print system. RunPaper collects places in the card list and hands them to
 * MakeLabels or MakeBook, which return a Made: the PDF bytes with the words and options that go
 * with them. The PDF is complete in memory before delivery begins, so a run with nothing to print
 * throws before it touches the output. Reports go to the error stream, and PaperError and IoError
 * end as exit status 1.
 */
#include "paper/paper_command.h"

#include <ctime>

#include "cards/card_folder_files.h"
#include "cards/label_lines.h"
#include "cards/report_name.h"
#include "cards/shown_value.h"
#include "files/io_error.h"
#include "files/output_clock.h"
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

// RunPaper treats every verb other than this exact one as the phone list.
bool IsLabels(std::string_view verb) { return verb == "labels"; }

// The day is that of the local time zone: half past eleven at night in UTC already counts as the
// next day in Berlin.
std::string DateText(std::time_t t) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

// A line of the report on standard error, with every control character in
// it (of a name, a file's name, a look-up code typed) shown as plain
// characters, as every report line of orvan-cards.
void Tell(std::ostream& err, const std::string& line) { err << ShowControls(line) << "\n"; }

// Writes the PDF to its file in one step, or to standard output.
void WriteOutput(const std::string& path, const std::string& pdf, std::ostream& out) {
  if (path == "-") {
    out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    // A buffered stream can accept bytes that later fail to reach the disk, so the flush has to
    // come before the test of `out`.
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
  using Address = PaperOptions::Address;
  const char* which = o.address == Address::kHome ? "home" : o.address == Address::kWork ? "work" : "home or work";
  std::vector<LabelText> labels;
  for (size_t n : chosen) {
    // Under kEither home wins: a card with both addresses gets its home one, and work is tried
    // only when home is lacking. The check below then drops a card only if it has neither.
    const bool work = o.address == Address::kWork || (o.address == Address::kEither && !HasAddress(cards[n], false));
    if (!HasAddress(cards[n], work)) {
      // `n` counts from 0 over the whole card list, not over the chosen cards, so place 0 is
      // reported as card 1.
      Tell(err, ReportName(static_cast<long>(n + 1), cards[n]) + ": no " + which + " address; left out");
      continue;
    }
    labels.push_back(LabelTextOf(cards[n], work));
  }
  if (labels.empty()) throw PaperError(std::string("no card has a ") + which + " address to print");
  LabelLayout layout{o.sheet, o.skip, o.frames};
  Made m;
  m.title = "Address labels";
  m.pdf = LabelsPdf(labels, layout, CardFonts(), PdfInfo{m.title, OutputClock()});
  const int sheets = SheetCount(layout, static_cast<int>(labels.size()));
  // A skip of 9 reads "from label 10", and a skip of 0 adds nothing.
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
      Tell(err, ReportName(static_cast<long>(n + 1), cards[n]) + ": no name and no number; left out");
      continue;
    }
    listed.push_back(cards[n]);
  }
  if (listed.empty()) throw PaperError("no card has a name or a number to list");
  std::vector<ListEntry> entries;
  // ListOrder gives places in `listed`, not in `cards`: if cards 2 and 5 were kept, place 1 means
  // card 5.
  for (size_t i : ListOrder(listed)) entries.push_back(EntryOf(listed[i]));
  Made m;
  m.title = "Phone list";
  // Read once, so that the date on the pages and the one in the PDF's information cannot fall on
  // either side of midnight.
  const std::time_t now = OutputClock();
  int pages = 0;
  m.pdf = PhoneListPdf(entries, o.paper, DateText(now), CardFonts(), PdfInfo{m.title, now}, &pages);
  m.what = std::to_string(entries.size()) + (entries.size() == 1 ? " card" : " cards") + " on " +
           std::to_string(pages) + (pages == 1 ? " page" : " pages");
  m.lp_options = {"media=" + MediaName(o.paper)};
  return m;
}

}  // namespace

int RunPaper(const PaperOptions& o, const std::vector<CardRecord>& cards, const std::string& card_file,
             std::ostream& out, std::ostream& err) {
  for (const std::string& w : o.warnings) Tell(err, "orvan-cards: " + w);
  try {
    // Checked before the PDF is made; printing and standard output replace no file and need no
    // check.
    if (!o.print && o.output != "-") {
      const size_t slash = card_file.rfind('/');
      // The slash is kept, so a card file in the root folder gives "/" and not an empty name; a
      // bare file name gives ".".
      RefuseCardFolderFile(o.output, slash == std::string::npos ? "." : card_file.substr(0, slash + 1));
    }
    std::vector<size_t> chosen;
    for (size_t n = 0; n < cards.size(); ++n)
      if (!o.only || o.only->Chooses(cards[n])) chosen.push_back(n);
    if (chosen.empty())
      throw PaperError(o.only ? "no card has the look-up code \"" + o.only->text() + "\"" : std::string("no cards"));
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
