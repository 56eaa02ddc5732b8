#pragma once
// The cards on paper for orvan-cards' `labels` (address labels on label
// sheets) and `book` (the phone list), each as a PDF to a file or to the
// print system. Its command line is verbs/paper_verbs.h.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "cards/code_choice.h"
#include "paper/paper_size.h"
#include "paper/sheets.h"

namespace orvan::paper {

struct PaperOptions {
  std::string verb;                // "labels" or "book"
  std::string output;              // -o: a file, or - for standard output
  bool print = false;              // --print: to lp instead
  std::string printer;             // -d
  std::optional<CodeChoice> only;  // --only CODE,CODE
  // labels
  Sheet sheet;
  enum class Address { kHome, kWork, kEither } address = Address::kHome;  // --address: either is home, else work
  int skip = 0;
  bool frames = false;
  // book
  PaperSize paper;
  // What the paper of the environment needed (a size passed over), for
  // lines on standard error.
  std::vector<std::string> warnings;
};

// Makes the PDF of the cards (in card file order) and writes or prints it.
// `card_file` names the card file: -o never replaces it nor any other file
// of its folder (RefuseCardFolderFile). Reports go to `err`; `out` gets the
// PDF for -o -. Returns the exit status: 0 done, 1 nothing to print or a
// failure.
int RunPaper(const PaperOptions& o, const std::vector<CardRecord>& cards, const std::string& card_file,
             std::ostream& out, std::ostream& err);

}  // namespace orvan::paper
