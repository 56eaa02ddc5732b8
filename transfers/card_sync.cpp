#include "transfers/card_sync.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "cards/card_file.h"
#include "cards/card_table.h"
#include "cards/deck_replace.h"
#include "cards/identity_file.h"
#include "formats/card_export.h"
#include "formats/field_changes.h"
#include "transfers/card_sameness.h"
#include "transfers/card_source.h"
#include "transfers/field_merge.h"
#include "transfers/report.h"
#include "transfers/sync_state.h"
#include "transfers/vdir.h"
#include "transfers/vdir_files.h"
#include "files/io_error.h"

namespace orvan::transfers {

using namespace formats;
namespace {

// A card as the card file, the vdir and the last sync have it.
struct Sides {
  int slot = 0;                    // in the card file; 0: not there
  const VdirItem* item = nullptr;  // in the vdir
  const SyncBase* base = nullptr;  // in the last sync
};

// A change of one file of the vdir, and the card whose base it decides.
struct VdirChange {
  std::string uid;
  FileStep step;
  std::string bytes;             // what a write puts there
  int phase = 0;                 // new files and copies, then rewrites, then removals
  std::optional<size_t> needs;   // a change that must be done first (a copy before its rewrite)
  long* counter = nullptr;       // the summary's count it adds to when done
  bool done = false;
};

// A line of the report that tells of changes: said only when they are done.
struct PlannedLine {
  bool note = false;
  std::string text;
  std::vector<size_t> needs;
};

// The card a vCard file makes.
std::optional<CardRecord> CardOfVcard(const std::string& bytes) {
  std::istringstream in(bytes);
  VcardReader reader(in);
  VcardEntry e;
  if (!reader.Next(e)) return std::nullopt;
  return VcardToCard(e).card;
}

// Where the vdir's version of a card in conflict is kept: a name no address
// book takes for a card, the same for the same version (a sync killed and
// run again keeps one copy).
std::string ConflictName(const VdirItem& item) {
  return item.file + ".conflict-" + HashText(HashBytes(item.bytes)).substr(8);
}

std::string FieldList(uint32_t fields) {
  std::string out;
  for (int f = 0; f < kFieldCount; ++f)
    if (fields & (1u << f)) out += (out.empty() ? "" : ", ") + std::string(FieldName(f));
  return out;
}

bool SameName(const CardRecord& a, const CardRecord& b) {
  return SameField(a, b, kLastName) && SameField(a, b, kFirstName) &&
         (!a.Text(kLastName).empty() || !a.Text(kFirstName).empty());
}

class Sync {
 public:
  Sync(const std::string& card_dir, const std::string& vdir, Report& report)
      : card_dir_(card_dir), vdir_arg_(vdir), report_(report) {}
  int Run();

 private:
  bool OpenCards();
  bool OpenVdir();
  void FinishLastPlan();
  // A card that the last sync does not know, met on the other side as the
  // same card (card_sameness.h), is paired with it rather than added.
  void PairCards();
  void Plan();
  void PlanCard(const std::string& uid, const Sides& s);
  void PlanMerge(const std::string& uid, const Sides& s);
  void PlanAdditions();
  void Apply();
  void NoteBytesHashes();
  void Summarize();

  std::string UidOf(int slot) const {
    auto it = adopt_.find(slot);
    return it != adopt_.end() ? it->second : file_->IdentityOf(slot)->uid;
  }
  CardIdentity IdOf(int slot) const {
    CardIdentity id = *file_->IdentityOf(slot);
    id.uid = UidOf(slot);
    return id;
  }
  // The card's file bytes: its vCard over what the file holds now.
  std::string BytesFor(const CardRecord& card, const CardIdentity& id, const VdirItem* item) {
    std::vector<std::string> notes;
    return VdirBytes(card, id, item, notes);
  }
  std::string Label(int slot) const { return RecordLabel(slot, table_(slot)); }
  std::string InVdir(const std::string& file) const { return vdir_arg_ + "/" + file; }

  size_t Change(const std::string& uid, VdirChange c) {
    c.uid = uid;
    changes_.push_back(std::move(c));
    return changes_.size() - 1;
  }
  size_t Write(const std::string& uid, const std::string& target, std::string bytes, const VdirItem* now, int phase,
               long* counter, std::optional<size_t> needs = std::nullopt) {
    VdirChange c;
    c.step.target = target;
    if (now) c.step.expected = FileHash(now->bytes);
    c.bytes = std::move(bytes);
    c.phase = phase;
    c.counter = counter;
    c.needs = needs;
    taken_[target] = true;
    return Change(uid, std::move(c));
  }
  size_t Remove(const std::string& uid, const VdirItem& item, long* counter, std::optional<size_t> needs) {
    VdirChange c;
    c.step.remove = true;
    c.step.target = item.file;
    c.step.expected = FileHash(item.bytes);
    c.phase = 2;
    c.counter = counter;
    c.needs = needs;
    return Change(uid, std::move(c));
  }
  size_t KeepAside(const std::string& uid, const VdirItem& item) {
    return Write(uid, ConflictName(item), item.bytes, nullptr, 0, &conflicts_);
  }
  void Say(std::string text, std::vector<size_t> needs = {}) {
    lines_.push_back({false, std::move(text), std::move(needs)});
  }
  void SayNote(std::string text, std::vector<size_t> needs = {}) {
    lines_.push_back({true, std::move(text), std::move(needs)});
  }

  std::string card_dir_, vdir_arg_, vdir_;
  Report& report_;
  std::unique_ptr<Folder> folder_, vfolder_;
  std::unique_ptr<CardFile> file_;
  CardTable table_;
  OpenedDeck deck_;
  int cards_ = 0;  // in use (a seed record alone is none)
  Vdir vdir_items_;
  std::set<std::string> unread_;
  std::map<std::string, const VdirItem*> by_uid_;
  SyncState state_, next_;
  SyncState read_state_;  // as read, to tell whether the next one differs

  std::map<int, std::string> adopt_;              // slot: the UID it takes from the vdir
  std::set<std::string> paired_uids_;             // first contact, merged with no base
  std::map<std::string, std::string> retire_;     // old UID: the UID of the card it was paired with
  std::vector<VdirChange> changes_;
  std::vector<PlannedLine> lines_;
  std::map<std::string, bool> taken_;  // file names planned
  std::map<int, CardRecord> updates_;  // by slot
  std::set<int> deletes_;
  std::vector<std::pair<const VdirItem*, std::string>> pending_;  // additions, with their UID
  std::vector<std::pair<CardRecord, std::string>> adds_;
  long out_new_ = 0, out_changed_ = 0, out_deleted_ = 0, in_new_ = 0, in_changed_ = 0, in_deleted_ = 0;
  long conflicts_ = 0, paired_ = 0, refused_ = 0, left_ = 0, failed_ = 0;
};

bool Sync::OpenCards() {
  folder_ = std::make_unique<Folder>(card_dir_);
  file_ = std::make_unique<CardFile>(*folder_, true);
  const std::string card_path = (card_dir_ == "." ? std::string() : card_dir_ + "/") + kCardFileName;
  int count = 0;
  try {
    deck_ = OpenDeck(*file_, *folder_);
    count = deck_.count;
  } catch (const CardFileInUse&) {
    report_.Error(card_path +
                  ": the card file is in use by another program (is orvan running in this folder?); nothing synced");
    return false;
  } catch (const IoError& e) {
    report_.Error(std::string(e.what()) + "; nothing synced");
    return false;
  }
  if (count > kMaxLoadableCards) {
    report_.Error(card_path + ": " + std::to_string(count) + " cards, more than the " +
                  std::to_string(kMaxLoadableCards) + " the program can load; nothing synced");
    return false;
  }
  table_ = AllocateCards(kMaxLoadableCards);
  file_->LoadCards(table_, count);
  for (const std::string& note : file_->TakeIdentityNotes()) report_.Note(note);
  cards_ = count == 1 && IsSeedOnly({table_(1)}) ? 0 : count;
  return true;
}

bool Sync::OpenVdir() {
  MakeFolders(vdir_arg_);
  char buf[PATH_MAX];
  if (!::realpath(vdir_arg_.c_str(), buf)) ThrowErrno("open folder", vdir_arg_);
  vdir_ = buf;
  struct stat st {};
  if (::stat(buf, &st) != 0 || !S_ISDIR(st.st_mode)) throw IoError(err::kPathFileAccess, vdir_arg_ + ": not a folder");
  struct stat cards {};
  if (::fstat(folder_->fd(), &cards) == 0 && cards.st_dev == st.st_dev && cards.st_ino == st.st_ino) {
    report_.Error(vdir_arg_ + ": is the card folder itself, not a vdir; nothing synced");
    return false;
  }
  vfolder_ = std::make_unique<Folder>(vdir_);
  if (vfolder_->KindOf(kCardFileName) != Folder::Kind::kMissing) {
    report_.Error(vdir_arg_ + ": holds a card file (" + kCardFileName + "), not a vdir; nothing synced");
    return false;
  }
  return true;
}

void Sync::FinishLastPlan() {
  if (state_.plan.empty()) return;
  long left = 0;
  std::string why;
  for (const FileStep& step : state_.plan) left += TakeStep(*vfolder_, step, why) != StepOutcome::kDone;
  vfolder_->SyncFolder();
  report_.Note(std::string(kSyncStateFileName) + ": the last sync ended half-way; its " +
               std::to_string(state_.plan.size()) + " file steps finished (" + std::to_string(left) +
               " left alone: the files changed since)");
}

int Sync::Run() {
  if (!OpenCards()) return 1;
  std::vector<std::string> state_notes;
  state_ = ReadSyncState(*folder_, state_notes);
  for (const std::string& note : state_notes) report_.Note(note);
  if (!OpenVdir()) return 1;
  read_state_ = state_;
  if (!state_.vdir.empty() && state_.vdir != vdir_) {
    report_.Note(std::string(kSyncStateFileName) + ": the last sync was with " + state_.vdir +
                 "; this is a first sync with " + vdir_);
    state_.base.clear();
    state_.plan.clear();
  }
  FinishLastPlan();
  for (const std::string& name : vfolder_->Names())
    if (IsTempName(name)) ::unlinkat(vfolder_->fd(), name.c_str(), 0);  // left by a killed sync
  next_.vdir = vdir_;

  // A file as the last sync read it is not parsed again.
  std::map<std::string, VdirKnown> known;
  for (const auto& [uid, b] : state_.base)
    if (b.bytes_hash) known[b.file] = {*b.bytes_hash, b.vdir, uid};
  vdir_items_ = ReadVdir(*vfolder_, &known);
  unread_.insert(vdir_items_.unread.begin(), vdir_items_.unread.end());
  std::vector<std::string> notes = vdir_items_.notes;
  by_uid_ = ItemsByUid(vdir_items_, notes);
  for (const std::string& note : notes) report_.Note(vdir_arg_ + ": " + note);

  PairCards();
  Plan();
  Apply();
  Summarize();
  return refused_ || failed_ ? 1 : 0;
}

void Sync::PairCards() {
  std::set<std::string> in_file;
  for (int slot = 1; slot <= cards_; ++slot) in_file.insert(file_->IdentityOf(slot)->uid);
  // The side file lost or made again: no card has a UID the last sync knew.
  bool lost = !state_.base.empty() && cards_ > 0;
  for (const std::string& uid : in_file) lost = lost && !state_.base.count(uid) && !by_uid_.count(uid);
  if (lost)
    report_.Note(std::string(kIdentityFileName) +
                 ": no card has a UID of the last sync (the file lost or made again); the cards are paired with "
                 "the vdir's by their contents, and nothing is deleted");
  // The vdir's cards this sync may pair: of UIDs the card file does not
  // have, new since the last sync (or, with the identities lost, any).
  std::vector<const VdirItem*> open;
  for (const auto& [uid, item] : by_uid_)
    if (!in_file.count(uid) && (lost || !state_.base.count(uid))) open.push_back(item);
  std::set<const VdirItem*> used;
  auto base_of = [&](const VdirItem* item) -> const SyncBase* {
    auto it = state_.base.find(item->uid);
    return it == state_.base.end() ? nullptr : &it->second;
  };
  auto adopt = [&](int slot, const VdirItem* item) {
    adopt_[slot] = item->uid;
    used.insert(item);
    if (!base_of(item)) paired_uids_.insert(item->uid);
  };
  // Cards of the card file the last sync does not know: by their contents
  // as last synced, then by the sameness rule, then (identities lost) by the
  // name of the card as last synced, where only one has it.
  for (int pass = 0; pass < 3; ++pass) {
    for (int slot = 1; slot <= cards_; ++slot) {
      const std::string& own = file_->IdentityOf(slot)->uid;
      if (adopt_.count(slot) || by_uid_.count(own) || state_.base.count(own)) continue;
      const CardRecord& card = table_(slot);
      const std::string key = SamenessOf(card).key;
      std::vector<const VdirItem*> found;
      for (const VdirItem* item : open) {
        if (used.count(item)) continue;
        const SyncBase* b = base_of(item);
        const bool match = pass == 0   ? b && ContentHash(b->card) == ContentHash(card)
                           : pass == 1 ? SamenessOf(item->card.card).key == key || (b && SamenessOf(b->card).key == key)
                                       : lost && b && SameName(b->card, card);
        if (match) found.push_back(item);
      }
      if (found.empty() || (pass == 2 && found.size() > 1)) continue;
      adopt(slot, found.front());
    }
  }
  // The other order: a card this sync wrote into the vdir, unchanged there
  // since, and a new file of the same card beside it (the phone's copy,
  // brought down by vdirsyncer). The card takes the new file's UID, and its
  // old file goes, so that the server loses the double too.
  for (const VdirItem* item : open) {
    if (used.count(item) || base_of(item)) continue;
    const std::string key = SamenessOf(item->card.card).key;
    for (int slot = 1; slot <= cards_; ++slot) {
      const std::string& own = file_->IdentityOf(slot)->uid;
      auto b = state_.base.find(own);
      auto mine = by_uid_.find(own);
      if (adopt_.count(slot) || b == state_.base.end() || mine == by_uid_.end()) continue;
      if (ContentHash(mine->second->card.card) != ContentHash(b->second.vdir)) continue;  // changed there
      if (SamenessOf(table_(slot)).key != key) continue;
      adopt(slot, item);
      retire_[own] = item->uid;
      break;
    }
  }
  for (const auto& [slot, uid] : adopt_) {
    const VdirItem* item = by_uid_.at(uid);
    const bool known = !paired_uids_.count(uid);
    const std::string how = known ? " (the same contents as last synced)" : " (the same " + std::string(SamenessOf(table_(slot)).what) + ")";
    SayNote(Label(slot) + " is the card of " + InVdir(item->file) + how + "; it takes its UID " + uid);
    ++paired_;
  }
}

void Sync::Plan() {
  std::map<std::string, Sides> all;
  for (int slot = 1; slot <= cards_; ++slot) all[UidOf(slot)].slot = slot;
  for (const auto& [uid, item] : by_uid_) all[uid].item = item;
  for (const auto& [uid, base] : state_.base)
    if (!paired_uids_.count(uid)) all[uid].base = &base;
  // In the order of the report: the card file's cards, then the vdir's.
  std::vector<std::string> order;
  for (int slot = 1; slot <= cards_; ++slot) order.push_back(UidOf(slot));
  for (const VdirItem& item : vdir_items_.items)
    if (by_uid_.count(item.uid) && by_uid_.at(item.uid) == &item && !all.at(item.uid).slot) order.push_back(item.uid);
  for (const auto& [uid, base] : state_.base)
    if (!all.at(uid).slot && !all.at(uid).item) order.push_back(uid);
  for (const std::string& uid : order) PlanCard(uid, all.at(uid));
  // Files without a UID are new cards; they get one.
  for (const VdirItem& item : vdir_items_.items)
    if (!UsableUid(item.uid)) pending_.emplace_back(&item, std::string());
  PlanAdditions();
}

void Sync::PlanMerge(const std::string& uid, const Sides& s) {
  const CardRecord& card = table_(s.slot);
  const CardRecord& theirs = s.item->card.card;
  const CardRecord blank = CardRecord::Blank();
  const FieldMerge m = MergeFields(s.base ? s.base->card : blank, card, s.base ? s.base->vdir : blank, theirs);
  CardRecord merged = m.card;
  merged.SetRecNo(card.RecNo());
  const CardIdentity id = IdOf(s.slot);
  std::optional<size_t> copy;
  if (m.conflicts) {
    copy = KeepAside(uid, *s.item);
    Say("conflict: " + Label(s.slot) + " changed in " + kCardFileName + " and in the vdir (" + FieldList(m.conflicts) +
            "); " + kCardFileName + "'s value is in " + InVdir(s.item->file) + ", the vdir's is kept as " +
            InVdir(changes_[*copy].step.target),
        {*copy});
  }
  if (ContentHash(merged) != ContentHash(card)) {
    updates_[s.slot] = merged;
    for (const std::string& change : FieldChanges(card, merged))
      Say("from the vdir: " + InVdir(s.item->file) + " changes " + Label(s.slot) + ": " + change);
    for (const std::string& note : s.item->card.notes) SayNote(InVdir(s.item->file) + ": " + note);
    ++in_changed_;
  }
  std::string bytes = BytesFor(merged, id, s.item);
  SyncBase next{merged, theirs, s.item->file, std::nullopt, std::nullopt};
  if (bytes != s.item->bytes) {
    if (std::optional<CardRecord> made = CardOfVcard(bytes)) next.vdir = *made;
    next.read = theirs;
    const bool goes_out = ContentHash(next.vdir) != ContentHash(theirs);
    const size_t c = Write(uid, s.item->file, std::move(bytes), s.item, 1, goes_out && !copy ? &out_changed_ : nullptr,
                           copy);
    if (goes_out && !copy)
      Say("to the vdir: " + InVdir(s.item->file) + " rewritten: " + Label(s.slot) + " changed in " + kCardFileName,
          {c});
  }
  next_.base[uid] = next;
}

void Sync::PlanCard(const std::string& uid, const Sides& s) {
  if (s.base && !s.item && unread_.count(s.base->file)) {
    // Its file could not be read: not taken for a deletion.
    next_.base[uid] = *s.base;
    ++left_;
    return;
  }
  const uint64_t card_hash = s.slot ? ContentHash(table_(s.slot)) : 0;
  const uint64_t vdir_hash = s.item ? ContentHash(s.item->card.card) : 0;
  const bool card_changed = s.slot && (!s.base || card_hash != ContentHash(s.base->card));
  const bool vdir_changed = s.item && (!s.base || vdir_hash != ContentHash(s.base->vdir));

  if (s.slot && s.item) {
    if (s.base && !card_changed && !vdir_changed) {
      next_.base[uid] = *s.base;
      next_.base[uid].file = s.item->file;
    } else if (std::optional<CardRecord> made = CardOfVcard(BytesFor(table_(s.slot), IdOf(s.slot), nullptr));
               made && ContentHash(*made) == vdir_hash) {
      // equal on both sides already
      next_.base[uid] = {table_(s.slot), s.item->card.card, s.item->file, std::nullopt, std::nullopt};
    } else {
      PlanMerge(uid, s);
    }
  } else if (s.slot) {
    if (s.base && !card_changed) {
      deletes_.insert(s.slot);
      Say("from the vdir: " + Label(s.slot) + " deleted there, deleted from " + kCardFileName);
      ++in_deleted_;
      return;
    }
    const CardIdentity id = IdOf(s.slot);
    std::string bytes = BytesFor(table_(s.slot), id, nullptr);
    const std::string name = FreeVdirName(uid, *vfolder_, taken_);
    SyncBase next{table_(s.slot), CardOfVcard(bytes).value_or(table_(s.slot)), name, std::nullopt, std::nullopt};
    const size_t c = Write(uid, name, std::move(bytes), nullptr, 0, s.base ? &conflicts_ : &out_new_);
    if (s.base)
      Say("conflict: " + Label(s.slot) + " changed in " + kCardFileName + " and deleted in the vdir; written there again",
          {c});
    else
      Say("to the vdir: " + Label(s.slot) + " new", {c});
    next_.base[uid] = next;
  } else if (s.item) {
    if (auto r = retire_.find(uid); r != retire_.end()) {
      const size_t c = Remove(uid, *s.item, nullptr, std::nullopt);
      Say("to the vdir: " + InVdir(s.item->file) + " removed: its card is paired with " +
              InVdir(by_uid_.at(r->second)->file) + " (the same card)",
          {c});
    } else if (s.base && !vdir_changed) {
      const size_t c = Remove(uid, *s.item, &out_deleted_, std::nullopt);
      Say("to the vdir: " + InVdir(s.item->file) + " removed: the card was deleted in " + kCardFileName, {c});
    } else if (s.base) {
      const size_t copy = KeepAside(uid, *s.item);
      const size_t c = Remove(uid, *s.item, nullptr, copy);
      Say("conflict: " + InVdir(s.item->file) + " changed in the vdir, its card deleted in " + kCardFileName +
              "; removed, the vdir's version is kept as " + InVdir(changes_[copy].step.target),
          {copy, c});
    } else {
      pending_.emplace_back(s.item, uid);
    }
  }
}

void Sync::PlanAdditions() {
  std::sort(pending_.begin(), pending_.end(),
            [](const auto& a, const auto& b) { return a.first->file < b.first->file; });
  long room = kMaxLoadableCards - (cards_ - static_cast<long>(deletes_.size()));
  int slot = cards_ - static_cast<int>(deletes_.size());
  for (const auto& [item, known_uid] : pending_) {
    if (room <= 0) {
      report_.Error(InVdir(item->file) + ": not added: " + kCardFileName + " holds " +
                    std::to_string(kMaxLoadableCards) + " cards, the most the program loads; left in the vdir as it is");
      ++refused_;
      continue;
    }
    --room;
    const CardRecord& card = item->card.card;
    for (const std::string& note : item->card.notes) SayNote(InVdir(item->file) + ": " + note);
    std::string uid = known_uid;
    SyncBase next{card, card, item->file, std::nullopt, std::nullopt};
    std::vector<size_t> needs;
    if (uid.empty()) {
      // The file gets the card's new UID, so that it stays one card.
      uid = NewUid();
      std::string bytes = BytesFor(card, CardIdentity{uid, RevNow(), 0}, item);
      next.vdir = CardOfVcard(bytes).value_or(card);
      needs.push_back(Write(uid, item->file, std::move(bytes), item, 1, nullptr));
      SayNote(InVdir(item->file) + ": had no UID; it has the new UID " + uid, needs);
    }
    adds_.emplace_back(card, uid);
    next_.base[uid] = next;
    Say("from the vdir: " + InVdir(item->file) + " new, added as " + RecordLabel(++slot, card));
    ++in_new_;
  }
}

void Sync::Apply() {
  // The new contents first, each in its temporary file beside its target.
  std::vector<std::string> failures;
  std::vector<bool> ready(changes_.size(), true);
  for (size_t i = 0; i < changes_.size(); ++i) {
    VdirChange& c = changes_[i];
    if (c.step.remove) continue;
    try {
      c.step.temp = WriteTemp(*vfolder_, c.step.target, c.bytes);
    } catch (const IoError& e) {
      ready[i] = false;
      failures.emplace_back(e.what());
    }
  }
  // The plan into the state, then its steps in order: what is new (the
  // conflict copies among it), then rewrites, then removals.
  std::vector<size_t> order;
  for (int phase = 0; phase < 3; ++phase)
    for (size_t i = 0; i < changes_.size(); ++i)
      if (changes_[i].phase == phase && ready[i]) order.push_back(i);
  if (!order.empty()) {
    SyncState planned = state_;
    planned.vdir = vdir_;
    planned.plan.clear();
    for (size_t i : order) planned.plan.push_back(changes_[i].step);
    folder_->WriteText(kSyncStateFileName, FormatSyncState(planned));
  }
  int phase = 0;
  bool moved = false;
  for (size_t i : order) {
    VdirChange& c = changes_[i];
    if (c.phase != phase && moved) vfolder_->SyncFolder();  // each phase on disk before the next
    moved = false;
    phase = c.phase;
    if (c.needs && !changes_[*c.needs].done) {
      if (!c.step.temp.empty()) ::unlinkat(vfolder_->fd(), c.step.temp.c_str(), 0);
      continue;
    }
    std::string why;
    switch (TakeStep(*vfolder_, c.step, why)) {
      case StepOutcome::kDone:
        c.done = true;
        moved = true;
        break;
      case StepOutcome::kChanged:
        report_.Note(InVdir(c.step.target) + ": changed since this sync read it; left alone for the next sync");
        ++left_;
        break;
      case StepOutcome::kFailed:
        failures.push_back(why);
        break;
    }
  }
  if (moved) vfolder_->SyncFolder();
  for (const std::string& f : failures) {
    report_.Error(f + "; left as it was for the next sync");
    ++failed_;
  }
  // A card whose file did not change as planned keeps its last base: the
  // next sync compares against that and takes it up.
  for (const VdirChange& c : changes_) {
    if (c.done) {
      if (c.counter) ++*c.counter;
      continue;
    }
    if (auto b = state_.base.find(c.uid); b != state_.base.end())
      next_.base[c.uid] = b->second;
    else
      next_.base.erase(c.uid);
  }

  if (!updates_.empty() || !deletes_.empty() || !adds_.empty() || !adopt_.empty()) {
    for (const auto& [slot, uid] : adopt_) file_->AdoptIdentity(slot, uid);
    CardTable cards = AllocateCards(kMaxLoadableCards);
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
    if (!updates_.empty() || !deletes_.empty() || !adds_.empty()) {
      // The counter first, under the card file's lock as the card file
      // itself; both as they were when the card file could not be replaced.
      const DeckReplacement done = ReplaceDeck(*file_, *folder_, deck_, cards, n);
      if (done.outcome == DeckOutcome::kUnchanged) throw IoError(err::kPathFileAccess, done.error);
      if (done.outcome == DeckOutcome::kReplacedNotDurable)
        report_.Error(done.error + "; the cards are in the card file, but they may not survive a power cut");
    }
  }
  NoteBytesHashes();
  if (!(next_ == read_state_) || !order.empty()) folder_->WriteText(kSyncStateFileName, FormatSyncState(next_));
}

// Each base whose card is what its file's bytes make (as this sync read
// them, or wrote them) records their hash, so that the next sync takes the
// card without parsing them. It is a fact of those bytes: a file changed
// since is parsed again.
void Sync::NoteBytesHashes() {
  std::map<std::string, const VdirItem*> read;
  for (const VdirItem& item : vdir_items_.items) read.emplace(item.file, &item);
  std::map<std::string, const VdirChange*> written;
  for (const VdirChange& c : changes_)
    if (c.done && !c.step.remove) written[c.step.target] = &c;
  for (auto& [uid, b] : next_.base) {
    b.bytes_hash.reset();
    std::optional<VdirKnown> known;
    if (auto w = written.find(b.file); w != written.end()) {
      known = KnownOf(w->second->bytes);
    } else if (auto r = read.find(b.file); r != read.end() && r->second->plain) {
      known = VdirKnown{r->second->hash, r->second->card.card, r->second->uid};
    }
    if (known && known->uid == uid && known->card.bytes == b.vdir.bytes) b.bytes_hash = known->hash;
  }
}

void Sync::Summarize() {
  for (const PlannedLine& l : lines_) {
    const bool done = std::all_of(l.needs.begin(), l.needs.end(), [&](size_t i) { return changes_[i].done; });
    if (!done) continue;
    if (l.note)
      report_.Note(l.text);
    else
      report_.Result(l.text);
  }
  std::ostringstream summary;
  const long to = out_new_ + out_changed_ + out_deleted_, from = in_new_ + in_changed_ + in_deleted_;
  const int holds = cards_ - static_cast<int>(deletes_.size()) + static_cast<int>(adds_.size());
  summary << "sync with " << vdir_arg_ << ": ";
  if (to + from + conflicts_ + paired_ == 0) {
    summary << (failed_ || left_ ? "nothing done" : "nothing to do");
  } else {
    summary << to << " to the vdir (" << out_new_ << " new, " << out_changed_ << " changed, " << out_deleted_
            << " deleted), " << from << " from it (" << in_new_ << " new, " << in_changed_ << " changed, "
            << in_deleted_ << " deleted), " << conflicts_ << (conflicts_ == 1 ? " conflict" : " conflicts");
    if (paired_) summary << ", " << paired_ << " paired";
  }
  if (left_) summary << ", " << left_ << " left for the next sync (changed meanwhile or unreadable)";
  if (failed_) summary << ", " << failed_ << " failed";
  if (refused_) summary << ", " << refused_ << " not added (no room)";
  report_.Result(summary.str() + "; " + kCardFileName + " holds " + std::to_string(holds) +
                 (holds == 1 ? " card" : " cards"));
  report_.FinishOutput();
}

}  // namespace

int SyncCards(const std::string& card_dir, const std::string& vdir, Report& report) {
  Sync sync(card_dir, vdir, report);
  return sync.Run();
}

}  // namespace orvan::transfers
