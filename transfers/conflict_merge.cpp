/*
 * Settles one card held in two files by a three-way merge against the record the last sync saved
 * for its UID. Both files are read and checked first, so an unreadable file or two different UIDs
 * end the merge before anything is written. The base comes from the sync state in the card folder,
 * and the same state names the vdir that receives the losing version of a conflict. Only once that
 * copy is dealt with are the two input files overwritten, both with the same bytes.
 */
#include "transfers/conflict_merge.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "cards/card_identity.h"
#include "formats/card_export.h"
#include "formats/card_import.h"
#include "transfers/field_merge.h"
#include "transfers/sync_state.h"
#include "formats/vcard_merge.h"
#include "formats/vcard_reader.h"
#include "transfers/vdir.h"
#include "transfers/vdir_files.h"
#include "files/io_error.h"

namespace orvan::transfers {

using namespace formats;
namespace {

constexpr size_t kMaxFileBytes = VcardReader::kMaxCardBytes + (1 << 16);

// The raw bytes stay beside the parsed card because a conflict copy and the final vCard merge both
// work from the file's text, not from the parsed fields.
struct Version {
  std::string path, bytes;
  ImportedCard card;
};

// The file's card; nullopt (with the reason in `why`) when it holds none.
std::optional<Version> ReadVersion(const std::string& path, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = path + ": cannot be read";
    return std::nullopt;
  }
  Version v{path, {}, {}};
  // One byte above the limit is asked for, so a file of exactly kMaxFileBytes passes and a longer
  // one shows itself without being read whole.
  v.bytes.resize(kMaxFileBytes + 1);
  in.read(v.bytes.data(), static_cast<std::streamsize>(v.bytes.size()));
  v.bytes.resize(static_cast<size_t>(in.gcount()));
  if (v.bytes.size() > kMaxFileBytes) {
    why = path + ": larger than a card can be";
    return std::nullopt;
  }
  std::istringstream text(v.bytes);
  VcardReader reader(text);
  VcardEntry e;
  // Next is called once, so the first card in the file is the one merged.
  if (!reader.Next(e)) {
    why = path + ": holds no card";
    return std::nullopt;
  }
  v.card = VcardToCard(e);
  return v;
}

void WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) ThrowErrno("create", path);
  // The stream buffers, so a full disk may only show at close; the state is therefore tested after
  // it.
  out << bytes;
  out.close();
  if (!out) ThrowErrno("write", path);
}

std::string FieldList(uint32_t fields) {
  std::string out;
  // Bit f stands for field f: a mask of 5 (binary 101) gives the names of fields 0 and 2, joined
  // by a comma.
  for (int f = 0; f < kFieldCount; ++f)
    if (fields & (1u << f)) out += (out.empty() ? "" : ", ") + std::string(FieldName(f));
  return out;
}

}  // namespace

int MergeConflict(const std::string& card_dir, const std::string& a_path, const std::string& b_path,
                  Report& report) {
  std::string why;
  std::optional<Version> a = ReadVersion(a_path, why);
  // b is read only when a was, so `why` holds the reason of the first failure.
  std::optional<Version> b = a ? ReadVersion(b_path, why) : std::nullopt;
  if (!a || !b) {
    report.Error("merge: " + why + "; nothing merged");
    return 1;
  }
  const std::string uid = a->card.uid.empty() ? b->card.uid : a->card.uid;
  // A version without a UID is accepted as the same card; only two differing UIDs are refused.
  if (!b->card.uid.empty() && b->card.uid != uid) {
    report.Error("merge: " + a_path + " and " + b_path + " are two cards (UIDs " + uid + " and " + b->card.uid +
                 "); nothing merged");
    return 1;
  }
  std::vector<std::string> notes;
  Folder folder(card_dir);
  const SyncState state = ReadSyncState(folder, notes);
  for (const std::string& note : notes) report.Note(note);
  auto known = state.base.find(uid);
  // What both sides held last: the file as the last sync read it, where
  // that sync wrote it anew (vdirsyncer had synced the old one), else as
  // that sync left it.
  const CardRecord base = known == state.base.end() ? CardRecord::Blank()
                          : known->second.read   ? *known->second.read
                                                 : known->second.vdir;
  // Both sides are compared with the same base, since both versions descend from one synced card.
  const FieldMerge m = MergeFields(base, a->card.card, base, b->card.card);

  if (m.conflicts) {
    // b's values of those fields lose: its version is kept first.
    if (state.vdir.empty()) {
      report.Error("merge: " + uid + ": " + FieldList(m.conflicts) + " changed on both sides, and no sync state in " +
                   card_dir + " names a vdir to keep " + b_path + "'s version in; nothing merged");
      return 1;
    }
    Folder vdir(state.vdir);
    FileStep step;
    // The name depends on the content, so merging the same version again finds its copy present
    // and skips the write.
    step.target = VdirFileName(uid) + ".conflict-" + HashText(HashBytes(b->bytes)).substr(8);
    if (vdir.KindOf(step.target) == Folder::Kind::kMissing) {
      step.temp = WriteTemp(vdir, step.target, b->bytes);
      if (TakeStep(vdir, step, why) == StepOutcome::kFailed) {
        report.Error("merge: " + why + "; nothing merged");
        return 1;
      }
      vdir.SyncFolder();
    }
    report.Note("merge: " + uid + ": " + FieldList(m.conflicts) + " changed on both sides; " + a_path +
                "'s values kept, " + b_path + "'s version is kept as " + state.vdir + "/" + step.target);
  }
  std::vector<std::string> export_notes;
  const CardIdentity id{uid, RevNow(), 0};
  const std::string merged = MergeVcard(CardToVcard(m.card, export_notes, &id), b->bytes);
  // Both files get one string, as vdirsyncer accepts the result only when they are equal.
  WriteWhole(a_path, merged);
  WriteWhole(b_path, merged);
  report.Result("merge: " + uid + ": merged" + (m.from_other ? " (" + FieldList(m.from_other) + " from " + b_path + ")" : "") +
                "; both files hold the merged card");
  report.FinishOutput();
  return 0;
}

}  // namespace orvan::transfers
