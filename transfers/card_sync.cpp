#include "transfers/card_sync.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "cards/card_file.h"
#include "cards/identity_file.h"
#include "formats/card_export.h"
#include "transfers/card_source.h"
#include "formats/field_changes.h"
#include "transfers/import.h"
#include "transfers/report.h"
#include "transfers/sync_state.h"
#include "transfers/vdir.h"
#include "files/folder_update.h"
#include "files/io_error.h"

namespace orvan::transfers {

using namespace formats;
namespace {

// A report line put together piece by piece.
class ReportLine {
 public:
  explicit ReportLine(std::function<void(const std::string&)> done) : done_(std::move(done)) {}
  ReportLine(const ReportLine&) = delete;
  ~ReportLine() { done_(text_.str()); }
  template <typename T>
  ReportLine& operator<<(const T& piece) {
    text_ << piece;
    return *this;
  }

 private:
  std::function<void(const std::string&)> done_;
  std::ostringstream text_;
};

// A card as the card file, the vdir and the last sync have it.
struct Sides {
  int slot = 0;                    // in the card file; 0: not there
  const VdirItem* item = nullptr;  // in the vdir
  const SyncBase* base = nullptr;  // in the last sync
};

// The card a vCard file makes, as its hash.
uint64_t HashOfVcard(const std::string& bytes) {
  std::istringstream in(bytes);
  VcardReader reader(in);
  VcardEntry e;
  if (!reader.Next(e)) return 0;
  return ContentHash(VcardToCard(e).card);
}

// The card the vdir makes of this card's own vCard.
uint64_t HashInVdir(const CardRecord& card, const CardIdentity& id) {
  std::vector<std::string> notes;
  return HashOfVcard(CardToVcard(card, notes, &id));
}

// Where the vdir's version of a card in conflict is kept: a name no address
// book takes for a card, the same for the same version (a sync killed and
// run again keeps one copy).
std::string ConflictName(const VdirItem& item) {
  return item.file + ".conflict-" + HashText(HashBytes(item.bytes)).substr(8);
}

std::string RealFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) ThrowErrno("create folder", path);
  char buf[PATH_MAX];
  if (!::realpath(path.c_str(), buf)) ThrowErrno("open folder", path);
  struct stat st;
  if (::stat(buf, &st) != 0 || !S_ISDIR(st.st_mode)) throw IoError(err::kPathFileAccess, path + ": not a folder");
  return buf;
}

class Sync {
 public:
  Sync(const std::string& card_dir, const std::string& vdir, Report& report)
      : card_dir_(card_dir), vdir_arg_(vdir), report_(report) {}
  int Run();

 private:
  // A card that the vdir and the last sync do not know by its UID, and that
  // a file of the vdir holds as it is under a UID the card file does not
  // know, is that file's card: it takes the file's UID. So a card whose
  // identity was lost (the side file missing or damaged), or one imported
  // from the vdir's files before it had one, is not doubled on both sides.
  void RecoverIdentities();
  void Plan();
  void PlanCard(const std::string& uid, const Sides& s);
  void PlanAdditions();
  // The card's file in the vdir written as the card file has it; returns
  // the hash of the card the new file makes.
  uint64_t WriteOut(const std::string& uid, int slot, const VdirItem* item);
  std::string KeepAside(const VdirItem& item);
  std::string Label(int slot) const { return RecordLabel(slot, table_(slot)); }
  std::string InVdir(const std::string& file) const { return vdir_arg_ + "/" + file; }
  void Apply();

  std::string card_dir_, vdir_arg_, vdir_;
  Report& report_;
  // A line of the result, of a note or of an error, handed to the report
  // when the statement that writes it ends.
  ReportLine Result() {
    return ReportLine([this](const std::string& l) { report_.Result(l); });
  }
  ReportLine Note() {
    return ReportLine([this](const std::string& l) { report_.Note(l); });
  }
  ReportLine Error() {
    return ReportLine([this](const std::string& l) { report_.Error(l); });
  }
  std::unique_ptr<Folder> folder_, vfolder_;
  std::unique_ptr<CardFile> file_;
  CardTable table_;
  int cards_ = 0;  // in use (a seed record alone is none)
  Vdir vdir_items_;
  std::map<std::string, const VdirItem*> by_uid_;
  SyncState state_, next_;
  std::string state_text_;

  FolderChanges dir_changes_;
  std::map<std::string, bool> taken_;  // file names planned
  std::map<int, CardRecord> updates_;  // by slot
  std::set<int> deletes_;
  std::vector<std::pair<const VdirItem*, std::string>> pending_;  // additions, with their UID
  std::vector<std::pair<CardRecord, std::string>> adds_;
  long out_new_ = 0, out_changed_ = 0, out_deleted_ = 0, in_new_ = 0, in_changed_ = 0, in_deleted_ = 0;
  long conflicts_ = 0, refused_ = 0;
};

int Sync::Run() {
  folder_ = std::make_unique<Folder>(card_dir_);
  file_ = std::make_unique<CardFile>(*folder_, true);
  const std::string card_path = (card_dir_ == "." ? std::string() : card_dir_ + "/") + kCardFileName;
  int count = 0;
  try {
    count = file_->OpenCardFile();
  } catch (const IoError& e) {
    if (std::string(e.what()).find("in use by another program") != std::string::npos)
      Error() << card_path
              << ": the card file is in use by another program (is orvan running in this folder?); nothing synced";
    else
      Error() << e.what() << "; nothing synced";
    return 1;
  }
  if (count > CardLoadLimit()) {
    Error() << card_path << ": " << count << " cards, more than the " << CardLoadLimit()
            << " the program can load; nothing synced";
    return 1;
  }
  table_ = AllocateCards(CardLoadLimit());
  file_->LoadCards(table_, count);
  for (const std::string& note : file_->TakeIdentityNotes()) Note() << note;
  cards_ = count == 1 && IsSeedOnly({table_(1)}) ? 0 : count;

  vdir_ = RealFolder(vdir_arg_);
  vfolder_ = std::make_unique<Folder>(vdir_);
  vdir_items_ = ReadVdir(*vfolder_);
  std::vector<std::string> notes = vdir_items_.notes;
  by_uid_ = ItemsByUid(vdir_items_, notes);
  for (const std::string& note : notes) Note() << vdir_arg_ << ": " << note;

  std::vector<std::string> state_notes;
  state_ = ReadSyncState(*folder_, state_notes);
  for (const std::string& note : state_notes) Note() << note;
  state_text_ = state_.vdir.empty() && state_.base.empty() ? std::string() : FormatSyncState(state_);
  if (!state_.vdir.empty() && state_.vdir != vdir_) {
    Note() << kSyncStateFileName << ": the last sync was with " << state_.vdir << "; this is a first sync with "
           << vdir_;
    state_.base.clear();
  }
  next_.vdir = vdir_;

  RecoverIdentities();
  Plan();
  Apply();

  std::ostringstream summary;
  const long to = out_new_ + out_changed_ + out_deleted_, from = in_new_ + in_changed_ + in_deleted_;
  const int holds = cards_ - static_cast<int>(deletes_.size()) + static_cast<int>(adds_.size());
  summary << "sync with " << vdir_arg_ << ": ";
  if (to + from + conflicts_ == 0) {
    summary << "nothing to do";
  } else {
    summary << to << " to the vdir (" << out_new_ << " new, " << out_changed_ << " changed, " << out_deleted_
            << " deleted), " << from << " from it (" << in_new_ << " new, " << in_changed_ << " changed, "
            << in_deleted_ << " deleted), " << conflicts_ << (conflicts_ == 1 ? " conflict" : " conflicts");
  }
  if (refused_) summary << ", " << refused_ << " not added (no room)";
  Result() << summary.str() << "; " << kCardFileName << " holds " << holds << (holds == 1 ? " card" : " cards");
  report_.FinishOutput();
  return refused_ ? 1 : 0;
}

void Sync::RecoverIdentities() {
  std::set<std::string> in_file;
  for (int slot = 1; slot <= cards_; ++slot) in_file.insert(file_->IdentityOf(slot)->uid);
  for (int slot = 1; slot <= cards_; ++slot) {
    const std::string& own = file_->IdentityOf(slot)->uid;
    if (by_uid_.count(own) || state_.base.count(own)) continue;
    const uint64_t hash = HashInVdir(table_(slot), *file_->IdentityOf(slot));
    for (const auto& [uid, item] : by_uid_) {
      if (in_file.count(uid) || ContentHash(item->card.card) != hash) continue;
      file_->AdoptIdentity(slot, uid);
      in_file.insert(uid);
      Note() << Label(slot) << " is the card of " << InVdir(item->file) << " (the same contents); it has its UID "
             << uid << " again";
      break;
    }
  }
}

void Sync::Plan() {
  std::map<std::string, Sides> all;
  for (int slot = 1; slot <= cards_; ++slot) all[file_->IdentityOf(slot)->uid].slot = slot;
  for (const auto& [uid, item] : by_uid_) all[uid].item = item;
  for (const auto& [uid, base] : state_.base) all[uid].base = &base;
  // In the order of the report: the card file's cards, then the vdir's.
  std::vector<std::string> order;
  for (int slot = 1; slot <= cards_; ++slot) order.push_back(file_->IdentityOf(slot)->uid);
  for (const VdirItem& item : vdir_items_.items)
    if (by_uid_.count(item.uid) && by_uid_.at(item.uid) == &item && !all.at(item.uid).slot) order.push_back(item.uid);
  for (const std::string& uid : order) PlanCard(uid, all.at(uid));
  // Files without a UID are new cards; they get one.
  for (const VdirItem& item : vdir_items_.items)
    if (!UsableUid(item.uid)) pending_.emplace_back(&item, std::string());
  PlanAdditions();
}

uint64_t Sync::WriteOut(const std::string& uid, int slot, const VdirItem* item) {
  std::vector<std::string> notes;
  std::string bytes = VdirBytes(table_(slot), *file_->IdentityOf(slot), item, notes);
  const std::string name = item ? item->file : FreeVdirName(uid, *vfolder_, taken_);
  taken_[name] = true;
  const uint64_t hash = HashOfVcard(bytes);
  if (!item || bytes != item->bytes) dir_changes_[name] = std::move(bytes);
  return hash;
}

std::string Sync::KeepAside(const VdirItem& item) {
  std::string name = ConflictName(item);
  dir_changes_[name] = item.bytes;
  ++conflicts_;
  return name;
}

void Sync::PlanCard(const std::string& uid, const Sides& s) {
  const uint64_t card_hash = s.slot ? ContentHash(table_(s.slot)) : 0;
  const uint64_t vdir_hash = s.item ? ContentHash(s.item->card.card) : 0;
  const bool card_changed = s.slot && (!s.base || card_hash != s.base->card);
  const bool vdir_changed = s.item && (!s.base || vdir_hash != s.base->vdir);

  if (s.slot && s.item) {
    if (s.base && !card_changed && !vdir_changed) {
      next_.base[uid] = *s.base;
    } else if (HashInVdir(table_(s.slot), *file_->IdentityOf(s.slot)) == vdir_hash) {
      next_.base[uid] = {card_hash, vdir_hash};  // equal on both sides already
    } else if (s.base && !vdir_changed) {
      next_.base[uid] = {card_hash, WriteOut(uid, s.slot, s.item)};
      Result() << "to the vdir: " << InVdir(s.item->file) << " rewritten: " << Label(s.slot) << " changed in "
               << kCardFileName;
      ++out_changed_;
    } else if (s.base && !card_changed) {
      const CardRecord& theirs = s.item->card.card;
      for (const std::string& change : FieldChanges(table_(s.slot), theirs))
        Result() << "from the vdir: " << InVdir(s.item->file) << " changes " << Label(s.slot) << ": " << change;
      for (const std::string& note : s.item->card.notes) Note() << InVdir(s.item->file) << ": " << note;
      updates_[s.slot] = theirs;
      next_.base[uid] = {ContentHash(theirs), vdir_hash};
      ++in_changed_;
    } else {
      const std::string copy = KeepAside(*s.item);
      next_.base[uid] = {card_hash, WriteOut(uid, s.slot, s.item)};
      Result() << "conflict: " << Label(s.slot) << " changed in " << kCardFileName << " and in the vdir; "
               << kCardFileName << "'s version is in " << InVdir(s.item->file) << ", the vdir's is kept as "
               << InVdir(copy);
    }
  } else if (s.slot) {
    if (s.base && !card_changed) {
      deletes_.insert(s.slot);
      Result() << "from the vdir: " << Label(s.slot) << " deleted there, deleted from " << kCardFileName;
      ++in_deleted_;
    } else {
      next_.base[uid] = {card_hash, WriteOut(uid, s.slot, nullptr)};
      if (s.base) {
        Result() << "conflict: " << Label(s.slot) << " changed in " << kCardFileName
                 << " and deleted in the vdir; written there again";
        ++conflicts_;
      } else {
        Result() << "to the vdir: " << Label(s.slot) << " new";
        ++out_new_;
      }
    }
  } else if (s.item) {
    if (s.base && !vdir_changed) {
      dir_changes_[s.item->file] = std::nullopt;
      Result() << "to the vdir: " << InVdir(s.item->file) << " removed: the card was deleted in " << kCardFileName;
      ++out_deleted_;
    } else if (s.base) {
      const std::string copy = KeepAside(*s.item);
      dir_changes_[s.item->file] = std::nullopt;
      Result() << "conflict: " << InVdir(s.item->file) << " changed in the vdir, its card deleted in " << kCardFileName
               << "; removed, the vdir's version is kept as " << InVdir(copy);
    } else {
      pending_.emplace_back(s.item, uid);
    }
  }
}

void Sync::PlanAdditions() {
  std::sort(pending_.begin(), pending_.end(),
            [](const auto& a, const auto& b) { return a.first->file < b.first->file; });
  long room = CardLoadLimit() - (cards_ - static_cast<long>(deletes_.size()));
  int slot = cards_ - static_cast<int>(deletes_.size());
  for (const auto& [item, known_uid] : pending_) {
    if (room <= 0) {
      Error() << InVdir(item->file) << ": not added: " << kCardFileName << " holds " << CardLoadLimit()
              << " cards, the most the program loads; left in the vdir as it is";
      ++refused_;
      continue;
    }
    --room;
    const CardRecord& card = item->card.card;
    for (const std::string& note : item->card.notes) Note() << InVdir(item->file) << ": " << note;
    std::string uid = known_uid;
    uint64_t vdir_hash = ContentHash(card);
    if (uid.empty()) {
      // The file gets the card's new UID, so that it stays one card.
      uid = NewUid();
      std::vector<std::string> notes;
      std::string bytes = VdirBytes(card, CardIdentity{uid, RevNow(), 0}, item, notes);
      vdir_hash = HashOfVcard(bytes);
      dir_changes_[item->file] = std::move(bytes);
      Note() << InVdir(item->file) << ": had no UID; it has the new UID " << uid;
    }
    adds_.emplace_back(card, uid);
    next_.base[uid] = {ContentHash(card), vdir_hash};
    Result() << "from the vdir: " << InVdir(item->file) << " new, added as " << RecordLabel(++slot, card);
    ++in_new_;
  }
}

void Sync::Apply() {
  // With no change this only clears what a killed sync left beside the vdir.
  UpdateFolder(vdir_, dir_changes_);
  if (!updates_.empty() || !deletes_.empty() || !adds_.empty()) {
    CardTable cards = AllocateCards(CardLoadLimit());
    int n = 0;
    int16_t last = static_cast<int16_t>(std::min<int64_t>(file_->RecordCount(), 32000));
    for (int slot = 1; slot <= cards_; ++slot) {
      last = std::max(last, table_(slot).RecNo());
      if (deletes_.count(slot)) continue;
      auto it = updates_.find(slot);
      CardRecord card = it == updates_.end() ? table_(slot) : it->second;
      card.SetRecNo(table_(slot).RecNo());
      cards(++n) = card;
    }
    for (const auto& [card, uid] : adds_) {
      cards(++n) = card;
      cards(n).SetRecNo(++last);
      file_->SetIdentity(last, uid);
    }
    // The counter first, under the card file's lock as the card file itself.
    WriteCardCounter(*folder_, n);
    file_->SaveAllCards(cards, n);
  }
  const std::string text = FormatSyncState(next_);
  if (text != state_text_) folder_->WriteText(kSyncStateFileName, text);
}

}  // namespace

int SyncCards(const std::string& card_dir, const std::string& vdir, Report& report) {
  Sync sync(card_dir, vdir, report);
  return sync.Run();
}

}  // namespace orvan::transfers
