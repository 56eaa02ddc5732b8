#include "transfers/sync_state.h"

#include "cards/card_identity.h"
#include "files/io_error.h"

namespace orvan::transfers {
namespace {

constexpr std::string_view kFirstLine = "ORVAN SYNC STATE 1";
constexpr std::string_view kVdirWord = "VDIR ";

}  // namespace

std::string FormatSyncState(const SyncState& state) {
  std::string out = std::string(kFirstLine) + "\r\n" + std::string(kVdirWord) + state.vdir + "\r\n";
  for (const auto& [uid, b] : state.base) out += HashText(b.card) + " " + HashText(b.vdir) + " " + uid + "\r\n";
  return out;
}

SyncState ReadSyncState(const Folder& folder, std::vector<std::string>& notes) {
  SyncState state;
  std::string text;
  try {
    if (folder.KindOf(kSyncStateFileName) == Folder::Kind::kMissing) return state;
    text = folder.ReadText(kSyncStateFileName, 1 << 20);
  } catch (const IoError& e) {
    notes.push_back(std::string(e.what()) + "; taken as no sync yet");
    return state;
  }
  std::string_view rest = text;
  long line_no = 0;
  long damaged = 0;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_no;
    if (line_no == 1) {
      if (line != kFirstLine) {
        notes.push_back(std::string(kSyncStateFileName) + ": not a sync state; taken as no sync yet");
        return {};
      }
      continue;
    }
    if (line_no == 2) {
      if (line.substr(0, kVdirWord.size()) != kVdirWord) {
        notes.push_back(std::string(kSyncStateFileName) + ": names no vdir; taken as no sync yet");
        return {};
      }
      state.vdir = std::string(line.substr(kVdirWord.size()));
      continue;
    }
    SyncBase b;
    const bool ok = line.size() > 34 && line[16] == ' ' && line[33] == ' ' &&
                    ParseHashText(line.substr(0, 16), b.card) && ParseHashText(line.substr(17, 16), b.vdir) &&
                    UsableUid(line.substr(34));
    if (!ok) {
      ++damaged;
      continue;
    }
    state.base[std::string(line.substr(34))] = b;
  }
  if (damaged)
    notes.push_back(std::string(kSyncStateFileName) + ": " + std::to_string(damaged) +
                    (damaged == 1 ? " damaged line" : " damaged lines") + " left out; those cards sync as new");
  return state;
}

}  // namespace orvan::transfers
