/*
 * Looks the identities up without the lock first, and takes the lock only when new UIDs had to be
 * minted. The records are then read and matched again under it, and that second result is both
 * written and returned. If the lock cannot be had, the first result goes out as provisional and
 * nothing is written.
 */
#include "cards/identity_keeping.h"

#include <cstdint>

#include "cards/card_file.h"
#include "cards/card_file_read.h"
#include "cards/identity_file.h"
#include "files/io_error.h"

namespace orvan {

KeptIdentities KeepIdentities(const Folder& folder, std::vector<CardRecord> records, std::string_view purpose) {
  KeptIdentities kept;
  RecordIdentities found = IdentifyRecords(folder, records);
  if (found.minted > 0) {
    CardFile lock(folder, true);
    try {
      lock.OpenCardFile();
    } catch (const IoError& e) {
      kept.records = std::move(records);
      kept.ids = std::move(found.ids);
      kept.notes = std::move(found.notes);
      kept.provisional = true;
      kept.refusal = std::string(e.what()) + "; " + std::to_string(found.minted) +
                     (found.minted == 1 ? " card" : " cards") + " without a UID in " + kIdentityFileName +
                     " have one for this " + std::string(purpose) + " only";
      return kept;
    }
    size_t partial = 0;
    records = ReadCardRecords(folder, partial);  // as it is under the lock
    // A lone seed record counts as no card, so it gets no entry in the side file.
    if (IsSeedOnly(records)) records.clear();
    found = IdentifyRecords(folder, records);
    std::vector<IdentityEntry> entries;
    // Entries count records from 1, so index 0 becomes record 1; no earlier hash is given.
    for (size_t n = 0; n < records.size(); ++n) entries.push_back({static_cast<int64_t>(n + 1), found.ids[n], {}});
    WriteIdentityFile(folder, entries);
  }
  kept.records = std::move(records);
  kept.ids = std::move(found.ids);
  kept.notes = std::move(found.notes);
  return kept;
}

}  // namespace orvan
