#pragma once
// The whole deck changed at once by a program other than orvan (an import):
// the card file opened and locked as orvan opens it, its copy kept, and then
// the counter and the cards replaced, put back as they were when the
// replacement fails before the card file is the new one.
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "cards/card_file.h"
#include "cards/card_table.h"
#include "files/files.h"

namespace orvan {

// The card file as OpenDeck found it.
struct OpenedDeck {
  int count = 0;         // whole records
  size_t partial = 0;    // the bytes of a cut record at the end
  bool created = false;  // DBASE-01.REC was made by the opening
  ino_t inode = 0;       // DBASE-01.REC's, until it is replaced
};

// Opens and locks the card file (made empty when missing). Throws as
// CardFile::OpenCardFile does, CardFileInUse among them.
OpenedDeck OpenDeck(CardFile& file, const Folder& folder);

// A card file OpenDeck made is taken away again while it is empty: a
// refused or failed change leaves the folder as it found it.
void RemoveMadeDeck(const Folder& folder, const OpenedDeck& deck);

// Whether there is a DBASE-01.REC in the folder.
bool HasCardFile(const Folder& folder);

// The card file as it is now, copied to `backup` in one step with its
// permissions and, where the caller may give it, its owner. Throws IoError.
void CopyCardFile(const Folder& folder, const std::string& backup);

enum class DeckOutcome {
  kReplaced,            // the counter and the cards are the new ones
  kReplacedNotDurable,  // so, but the folder's flush failed: they may not survive a power cut
  kUnchanged,           // the replacement failed; the counter and the card file are as they were
};
struct DeckReplacement {
  DeckOutcome outcome = DeckOutcome::kReplaced;
  std::string error;  // why, when not kReplaced
};

// Slots 1..count of `cards` become the card file: FILE-NUM.DAT first, then
// DBASE-01.REC replaced in one step, both under the lock of `file` (opened
// by OpenDeck): an orvan started meanwhile is refused, and never finds its
// counter undone. On a failure before the replacement the counter is put
// back and a card file OpenDeck made is removed.
DeckReplacement ReplaceDeck(CardFile& file, const Folder& folder, const OpenedDeck& deck, const CardTable& cards,
                            int count);

}  // namespace orvan
