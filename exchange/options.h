#pragma once
// The command line of orvan-cards.
#include <string>
#include <vector>

#include "paper/paper_command.h"

namespace orvan::exchange {

enum class Format { Unset, Vcard, Csv };

struct Options {
  std::string dir = ".";
  std::string verb;
  Format format = Format::Unset;
  std::string output;  // export
  std::string vdir;    // export --vdir
  std::string input;   // import, list, sync
  bool keep_duplicates = false;
  bool dry_run = false;
  bool verbose = false;  // also the cards skipped or left out
  std::string only;      // the cards whose look-up code or first category this is
  long first = -1;       // at most this many cards added; -1 for all
  bool help = false;
  bool version = false;
  paper::PaperOptions paper;             // labels, book
  std::vector<std::string> caller_args;  // who, ring: the arguments after the verb
};

struct UsageError {
  std::string text;
};

// Throws UsageError.
Options ParseOptions(const std::vector<std::string>& args);
// The format a file name says (.csv, .vcf, .vcard, any case), or Unset.
Format FormatOfName(const std::string& name);
// DBASE-01.REC in the folder of --dir, as reports name it.
std::string CardFilePath(const Options& o);

}  // namespace orvan::exchange
