#pragma once
// The cards of DBASE-01.REC as export and list read them: without a lock
// and without changing anything, in a file of any length.
#include <cstddef>
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "exchange/options.h"
#include "exchange/report.h"

namespace orvan::exchange {

// Every whole record; `partial` gets the bytes of a cut record at the end.
std::vector<CardRecord> ReadCardFile(const Options& o, size_t& partial);
// The one record a new card file is seeded with: RecNo and zero bytes.
bool IsSeedOnly(const std::vector<CardRecord>& cards);
// Says that a partial record is left out ("" when there is none).
std::string PartialNote(const Options& o, size_t partial);
void NotePartial(const Options& o, size_t partial, Report& report);
// The whole file as export and list take it: a partial record reported, a
// seed record alone left out.
std::vector<CardRecord> CardsToExport(const Options& o, Report& report);

}  // namespace orvan::exchange
