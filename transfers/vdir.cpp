/*
 * Reads a folder of vCard files into items, one for each file that gives a card, and makes names
 * and contents for card files. ReadVdir parses a file unless its name and hash match an entry of
 * `known`; KnownOf makes such entries from bytes that hold one card and raise no notes. ItemsByUid
 * then indexes the items, and FreeVdirName picks a name that is not in use. Nothing here writes to
 * the folder.
 */
#include "transfers/vdir.h"

#include <sstream>

#include "formats/card_export.h"
#include "formats/vcard_merge.h"
#include "files/io_error.h"
#include "transfers/vdir_files.h"

namespace orvan::transfers {

using namespace formats;
namespace {

constexpr size_t kMaxFileBytes = VcardReader::kMaxCardBytes + (1 << 16);
constexpr size_t kMaxNotes = 300;

bool SafeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '+';
}

}  // namespace

bool IsCardFileName(std::string_view name) {
  return name.size() > 4 && name.front() != '.' && name.substr(name.size() - 4) == ".vcf";
}

std::string VdirFileName(std::string_view uid, std::string_view ext) {
  std::string_view stem = uid;
  // "urn:uuid:ab-1" and "ab-1" both give the stem "ab-1", so different UIDs can get the same name;
  // FreeVdirName settles that.
  if (stem.size() > 9 && stem.substr(0, 9) == "urn:uuid:") stem.remove_prefix(9);
  bool safe = !stem.empty() && stem.size() <= 200 && stem.front() != '.';
  for (char c : stem) safe = safe && SafeChar(c);
  if (safe) return std::string(stem) + std::string(ext);
  return HashText(HashBytes(uid)) + std::string(ext);
}

std::optional<VdirKnown> KnownOf(const std::string& bytes) {
  std::istringstream in(bytes);
  VcardReader reader(in);
  VcardEntry entry, more;
  if (!reader.Next(entry)) return std::nullopt;
  ImportedCard card = VcardToCard(entry);
  // A second card or a note rules the bytes out, since ReadVdir takes a match as plain and adds no
  // note for it.
  if (reader.Next(more) || !card.notes.empty()) return std::nullopt;
  return VdirKnown{FileHash(bytes), card.card, card.uid};
}

Vdir ReadVdir(const Folder& folder, const std::map<std::string, VdirKnown>* known) {
  Vdir v;
  for (const std::string& name : folder.Names()) {
    if (!IsCardFileName(name)) continue;
    const std::string& where = name;
    const Folder::Kind kind = folder.KindOf(name);
    if (kind == Folder::Kind::kMissing) {
      // Files gone or unreadable go into `unread` as well as the notes; files left out for their
      // kind, size or content go into the notes alone.
      v.unread.push_back(name);
      v.notes.push_back(where + ": gone while the folder was read; skipped");
      continue;
    }
    if (kind != Folder::Kind::kRegular) {
      v.notes.push_back(where + ": not a regular file; left out");
      continue;
    }
    VdirItem item;
    item.file = name;
    try {
      // One byte more than the limit is allowed here, so that the size test below can meet a file
      // that is over it.
      item.bytes = folder.ReadText(name, kMaxFileBytes + 1);
    } catch (const IoError& e) {
      v.unread.push_back(name);
      v.notes.push_back(where + ": cannot be read (" + e.what() + "); skipped");
      continue;
    }
    if (item.bytes.size() > kMaxFileBytes) {
      v.notes.push_back(where + ": larger than a card can be; left out");
      continue;
    }
    item.hash = FileHash(item.bytes);
    if (known) {
      auto k = known->find(name);
      if (k != known->end() && k->second.hash == item.hash) {
        item.card.card = k->second.card;
        item.card.uid = item.uid = k->second.uid;
        item.plain = true;
        v.items.push_back(std::move(item));
        continue;
      }
    }
    std::istringstream in(item.bytes);
    VcardReader reader(in);
    VcardEntry entry;
    if (!reader.Next(entry)) {
      v.notes.push_back(where + ": holds no card; left out");
      continue;
    }
    item.card = VcardToCard(entry);
    item.uid = item.card.uid;
    VcardEntry more;
    if (reader.Next(more))
      v.notes.push_back(where + ": holds more than one card; only the first is read");
    else
      item.plain = item.card.notes.empty();
    v.items.push_back(std::move(item));
  }
  if (v.notes.size() > kMaxNotes) {
    const size_t more = v.notes.size() - kMaxNotes;
    // 305 notes become the first 300 and one last line that tells of 5 more.
    v.notes.resize(kMaxNotes);
    v.notes.push_back("and " + std::to_string(more) + " more files of the same kinds");
  }
  return v;
}

std::string VdirBytes(const CardRecord& card, const CardIdentity& id, const VdirItem* existing,
                      std::vector<std::string>& notes) {
  std::string fresh = CardToVcard(card, notes, &id);
  return existing ? MergeVcard(fresh, existing->bytes) : fresh;
}

std::map<std::string, const VdirItem*> ItemsByUid(const Vdir& vdir, std::vector<std::string>& notes) {
  std::map<std::string, const VdirItem*> out;
  for (const VdirItem& item : vdir.items) {
    if (!UsableUid(item.uid)) continue;  // taken as a file without a UID
    // emplace keeps the first item of a UID. The map points into vdir.items, so `vdir` must
    // outlive it and its items must not move.
    auto [it, fresh] = out.emplace(item.uid, &item);
    if (!fresh)
      notes.push_back(item.file + ": the UID of " + it->second->file + " again; left out (only the first is read)");
  }
  return out;
}

std::string FreeVdirName(std::string_view uid, const Folder& folder, const std::map<std::string, bool>& taken) {
  const std::string name = VdirFileName(uid);
  const std::string stem = name.substr(0, name.size() - 4);
  std::string candidate = name;
  // With a.vcf and a-2.vcf in use this gives a-3.vcf. The name is not reserved: until it is in
  // `taken` or in the folder, the same call gives it again.
  for (int n = 2; taken.count(candidate) || folder.KindOf(candidate) != Folder::Kind::kMissing; ++n)
    candidate = stem + "-" + std::to_string(n) + ".vcf";
  return candidate;
}

}  // namespace orvan::transfers
