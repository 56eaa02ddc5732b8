#pragma once
// orvan-cards import: the cards of a vCard or CSV file added after the cards
// of DBASE-01.REC.
#include <optional>
#include <vector>

#include "exchange/card_builder.h"
#include "exchange/options.h"
#include "exchange/report.h"

namespace orvan::exchange {

// The card file as it was before the last import that changed it.
inline constexpr const char* kBackupFileName = "DBASE-01.BAK";

// The most cards a card file may hold for the program to load it.
int CardLoadLimit();

// Returns the exit status: 0 done (also when nothing was to be added), 1
// refused or failed with the card file as it was, 3 the cards in the card
// file and a later step failed. Throws IoError where the input cannot be
// read (nothing written then).
int Import(const Options& o, Report& report);

// The cards of the input of an import (a file, standard input or a folder
// of .vcf files) as the import reads them, for a list of them; nullopt
// when it gives none (reported, with "nothing `verb`").
std::optional<std::vector<ImportedCard>> ReadImportSource(const Options& o, Report& report, const char* verb);

}  // namespace orvan::exchange
