#pragma once
// orvan-cards import: the cards of a vCard or CSV file added after the cards
// of DBASE-01.REC.
#include "exchange/options.h"
#include "exchange/report.h"

namespace orvan::exchange {

// The most cards a card file may hold for the program to load it.
int CardLoadLimit();

// Returns the exit status: 0 done (also when nothing was to be added), 1
// refused or failed with the card file as it was, 3 the cards in the card
// file and a later step failed. Throws IoError where the input cannot be
// read (nothing written then).
int Import(const Options& o, Report& report);

}  // namespace orvan::exchange
