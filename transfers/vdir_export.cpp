/*
 * Brings a vdir up to date with the given cards in two phases. The loop merges each card into the
 * file that holds its UID and stages changed bytes as temporary files, each with a FileStep;
 * TakeExportSteps then renames them into place. The targets stay as they were until that second
 * phase.
 */
#include "transfers/vdir_export.h"

#include <set>

#include "cards/report_name.h"
#include "files/io_error.h"
#include "formats/card_export.h"
#include "transfers/vdir.h"
#include "transfers/vdir_files.h"

namespace orvan::transfers {

using namespace formats;

// `ids` runs parallel to `cards`: ids[n] is the identity of cards[n], so it needs at least as many
// entries.
long ExportToVdir(const std::string& path, const std::vector<CardRecord>& cards, const std::vector<CardIdentity>& ids,
                  Report& report) {
  MakeFolders(path);
  Folder folder(path);
  const Vdir vdir = ReadVdir(folder);
  std::vector<std::string> notes = vdir.notes;
  const auto by_uid = ItemsByUid(vdir, notes);
  std::vector<FileStep> steps;
  std::map<std::string, bool> taken;
  std::set<std::string> exported;
  for (size_t n = 0; n < cards.size(); ++n) {
    auto it = by_uid.find(ids[n].uid);
    const VdirItem* existing = it == by_uid.end() ? nullptr : it->second;
    std::vector<std::string> card_notes;
    std::string bytes = VdirBytes(cards[n], ids[n], existing, card_notes);
    for (const std::string& note : card_notes)
      report.Note(ReportName(static_cast<long>(n + 1), cards[n]) + ": " + note);
    // Recorded before the unchanged check, so a card whose file needs no write is not counted
    // among the others below.
    exported.insert(ids[n].uid);
    if (existing && existing->bytes == bytes) continue;
    FileStep step;
    // A new name planned earlier in this loop exists in the folder only as a temporary file, so
    // `taken` keeps two cards from getting it.
    step.target = existing ? existing->file : FreeVdirName(ids[n].uid, folder, taken);
    // Left unset for a new card, which makes TakeStep require that the target is still absent.
    if (existing) step.expected = FileHash(existing->bytes);
    taken[step.target] = true;
    step.temp = WriteTemp(folder, step.target, bytes);
    steps.push_back(std::move(step));
  }
  long others = 0;
  for (const auto& [uid, item] : by_uid) others += exported.count(uid) == 0;
  for (const std::string& note : notes) report.Note(path + ": " + note);
  if (others)
    report.Note(path + ": " + std::to_string(others) + (others == 1 ? " file holds a card" : " files hold cards") +
                " of no card in the card file; left as " + (others == 1 ? "it is" : "they are") +
                " (orvan-cards sync carries deletions)");
  return TakeExportSteps(folder, path, steps, report);
}

}  // namespace orvan::transfers
