#pragma once
// The cards of DBASE-01.REC as export and list read them: without a lock
// and without changing anything, in a file of any length.
#include <cstddef>
#include <string>
#include <vector>

#include "cards/card_file_read.h"
#include "cards/card_record.h"
#include "transfers/report.h"

namespace orvan::transfers {

// DBASE-01.REC in the folder `dir`, as reports name it.
std::string CardFilePath(const std::string& dir);

// Every whole record; `partial` gets the bytes of a cut record at the end.
std::vector<CardRecord> ReadCardFile(const std::string& dir, size_t& partial);
// Says that a partial record is left out ("" when there is none).
std::string PartialNote(const std::string& dir, size_t partial);
void NotePartial(const std::string& dir, size_t partial, Report& report);
// The whole file as export and list take it: a partial record reported, a
// seed record alone left out.
std::vector<CardRecord> CardsToExport(const std::string& dir, Report& report);

}  // namespace orvan::transfers
