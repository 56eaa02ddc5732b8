#pragma once
// A vdir: a folder of vCard files, one card per file ending in ".vcf", as
// vdirsyncer's filesystem storage keeps it (fileext = ".vcf") and khard and
// other address books read it. Files of other names are not cards.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_identity.h"
#include "formats/card_import.h"
#include "formats/vcard_reader.h"
#include "files/files.h"

namespace orvan::transfers {

struct VdirItem {
  std::string file;   // its name in the folder
  std::string bytes;  // as read
  uint64_t hash = 0;  // FileHash of the bytes
  std::string uid;    // its UID as written; "" without one
  formats::ImportedCard card;  // the card it makes
  // One card and nothing noted of it: what a later read of the same bytes
  // may take without parsing them again (VdirKnown).
  bool plain = false;
};

// What bytes of a known hash make, as an earlier read found: their one
// card and its UID, nothing noted.
struct VdirKnown {
  uint64_t hash = 0;
  CardRecord card = CardRecord::Blank();
  std::string uid;
};

struct Vdir {
  std::vector<VdirItem> items;     // in file name order
  std::vector<std::string> notes;  // files that are no card: what is wrong
  std::vector<std::string> unread;  // card files that could not be read now
};

// What these bytes make as a card file, where ReadVdir would take them as
// one card with nothing noted; nullopt otherwise.
std::optional<VdirKnown> KnownOf(const std::string& bytes);

// Reads every card file of the folder; a file that holds no card, more than
// one, or is not a regular file is noted (a second card is not read). A file
// that cannot be read, or is gone by the time it is read, is skipped with a
// note. Past a few hundred notes only their count is told. A file whose
// bytes hash as `known` has it for that file name is not parsed: its card
// and UID are taken from there.
Vdir ReadVdir(const Folder& folder, const std::map<std::string, VdirKnown>* known = nullptr);

// True for a name vdirsyncer and khard take for a card: "*.vcf", not hidden.
bool IsCardFileName(std::string_view name);

// The file name for a card with this UID: the UUID of a "urn:uuid:" UID,
// else the UID itself where it is made of letters, digits and "-_.+", else
// a hash of it; `ext` after it (".ics" for a calendar folder).
std::string VdirFileName(std::string_view uid, std::string_view ext = ".vcf");

// The bytes of the file of a card in the vdir: its vCard with its
// identity, merged into the file that holds its UID now (`existing`, or
// nullptr) so that nothing the card has no place for is lost.
std::string VdirBytes(const CardRecord& card, const CardIdentity& id, const VdirItem* existing,
                      std::vector<std::string>& notes);

// The vdir's card files by UID (the first file of a UID; later ones are
// noted in `notes` and left out). A file whose UID this program cannot keep
// (UsableUid) is not among them: it is a file without a UID.
std::map<std::string, const VdirItem*> ItemsByUid(const Vdir& vdir, std::vector<std::string>& notes);

// A file name for a new card: VdirFileName(uid), or with "-2", "-3", ...
// before ".vcf" when a file of that name is there or planned in `taken`.
std::string FreeVdirName(std::string_view uid, const Folder& folder, const std::map<std::string, bool>& taken);

}  // namespace orvan::transfers
