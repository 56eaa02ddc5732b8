#pragma once
// DBASE-01.REC as a reader takes it: without the lock and without changing
// anything, in a file of any length (also one too long for the program).
#include <cstddef>
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "files/files.h"

namespace orvan {

// DBASE-01.REC in `folder`, as reports name it ("DBASE-01.REC" in ".").
std::string CardFilePathIn(const Folder& folder);

// Every whole record; `partial` gets the bytes of a cut record at the end.
// Throws IoError naming the file by CardFilePathIn.
std::vector<CardRecord> ReadCardRecords(const Folder& folder, size_t& partial);

// The one record a new card file is seeded with: RecNo and zero bytes.
bool IsSeedOnly(const std::vector<CardRecord>& cards);

}  // namespace orvan
