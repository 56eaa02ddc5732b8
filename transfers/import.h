#pragma once
// orvan-cards import: the cards of a vCard or CSV file added after the cards
// of DBASE-01.REC.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cards/code_choice.h"
#include "formats/card_builder.h"
#include "formats/file_format.h"
#include "transfers/report.h"

namespace orvan::transfers {

// What to import, and how.
struct ImportRequest {
  std::string dir = ".";                            // the folder of the card file
  std::string input;                                // a file, - for standard input, or a folder of .vcf files
  formats::Format format = formats::Format::Unset;  // else by the name, else by the first line
  bool keep_duplicates = false;
  bool dry_run = false;
  bool verbose = false;            // also the cards skipped or left out
  std::optional<CodeChoice> only;  // the cards whose look-up code or first category is one of these
  // --code NAME=CODE: a card with a category (or group) of that name, ignoring
  // the case of a to z, takes the code (UTF-8, at most the code's width) as
  // its look-up code; the first of its categories that has one counts.
  std::vector<std::pair<std::string, std::string>> codes;
  // A card equal by name to exactly one card of the file, but not the same
  // card: updates that card's changed fields instead of being left out.
  bool update = false;
  long first = -1;  // at most this many cards added; -1 for all
};

// The card file as it was before the last import that changed it.
inline constexpr const char* kBackupFileName = "DBASE-01.BAK";

// The most cards a card file may hold for the program to load it.
int CardLoadLimit();

// Returns the exit status: 0 done (also when nothing was to be added), 1
// refused or failed with the card file as it was, 3 the cards in the card
// file and a later step failed. Throws IoError where the input cannot be
// read (nothing written then).
int Import(const ImportRequest& o, Report& report);

// The cards of the input of an import (a file, standard input or a folder
// of .vcf files) as the import reads them, for a list of them; nullopt
// when it gives none (reported, with "nothing `verb`").
std::optional<std::vector<formats::ImportedCard>> ReadImportSource(const ImportRequest& o, Report& report,
                                                                   const char* verb);

}  // namespace orvan::transfers
