/*
 * Refuses an output path that would land on one of the files kept beside the cards.
 * RefuseCardFolderFile tests the path twice against the names from CardFolderFiles: first by the
 * folder and name it resolves to, which works even for a file that does not exist yet, then by
 * device and inode, which finds a kept file under another name. A match in either test ends in an
 * IoError from Refuse.
 */
#include "cards/card_folder_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "cards/card_file.h"
#include "cards/identity_file.h"
#include "files/io_error.h"
#include "files/output_file.h"

namespace orvan {
namespace {

// Named here, below the layers that write them (orvan-cards' sync and
// import, the print menu, the modem settings).
constexpr const char* kSyncStateName = "DBASE-01.SYN";
constexpr const char* kBackupName = "DBASE-01.BAK";
constexpr const char* kMarginName = "L-MARGIN.DAT";
constexpr const char* kModemName = "TEL-OPT.DAT";

// Inode numbers are unique only within one device, so both must match.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Makes any folder with a card file count as a card folder, not just the one in use.
bool HoldsCardFile(const std::string& folder) {
  struct stat st;
  return ::stat((folder + "/" + kCardFileName).c_str(), &st) == 0;
}

bool SameFolder(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && SameFile(sa, sb);
}

[[noreturn]] void Refuse(const std::string& path, const std::string& name, const std::string& folder) {
  if (name == kCardFileName) throw IoError(err::kPathFileAccess, path + ": is the card file itself");
  throw IoError(err::kPathFileAccess, path + ": is " + name + " of the card folder " + folder);
}

}  // namespace

const std::vector<std::string>& CardFolderFiles() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = {kCardFileName, kTempFileName};
    // Each of these brings a second name ending in "~", so FILE-NUM.DAT also reserves
    // FILE-NUM.DAT~.
    for (const char* replaced :
         {kCounterFileName, kIdentityFileName, kSyncStateName, kBackupName, kMarginName, kModemName}) {
      n.emplace_back(replaced);
      n.push_back(std::string(replaced) + "~");
    }
    return n;
  }();
  return names;
}

void RefuseCardFolderFile(const std::string& path, const std::string& card_dir) {
  const std::vector<std::string>& names = CardFolderFiles();
  if (const std::optional<OutputPlace> place = ResolveOutput(path)) {
    const bool card_name = std::find(names.begin(), names.end(), place->name) != names.end();
    if (card_name && (HoldsCardFile(place->folder) || SameFolder(place->folder, card_dir)))
      Refuse(path, place->name, place->folder);
  }
  // A hard link or symbolic link called, say, list.txt passes the name test above, but stat leads
  // to the same inode as the card file.
  struct stat target;
  if (::stat(path.c_str(), &target) != 0) return;  // a new file: no other file's name or inode
  for (const std::string& name : names) {
    struct stat st;
    if (::stat((card_dir + "/" + name).c_str(), &st) == 0 && SameFile(st, target)) Refuse(path, name, card_dir);
  }
}

}  // namespace orvan
