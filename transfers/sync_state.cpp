/*
 * Writes the sync state as lines of text and reads it back. FormatSyncState puts out the two head
 * lines, the bases, their hashes and then the plan. ReadSyncState checks the head lines and offers
 * each later line to ParseBase, ParseBytesHash and ParseStep in turn, which add to the same
 * SyncState. The order matters: a hash line finds its base by UID, so it must come after it. A bad
 * head line drops the whole state, while a later line that no parser takes is counted and left
 * out.
 */
#include "transfers/sync_state.h"

#include <cstring>
#include <string_view>

#include "cards/card_identity.h"
#include "files/io_error.h"

namespace orvan::transfers {
namespace {

constexpr std::string_view kFirstLine = "ORVAN SYNC STATE 2";
constexpr std::string_view kVdirWord = "VDIR ";
constexpr size_t kMaxStateBytes = 16 << 20;

constexpr char kDigits[] = "0123456789abcdef";

void AppendHex(std::string& out, std::string_view bytes) {
  const size_t at = out.size();
  out.resize(at + bytes.size() * 2);
  char* p = out.data() + at;
  // unsigned char keeps bytes from 0x80 up positive, so the shift gives an index from 0 to 15:
  // 0xAF becomes "af".
  for (unsigned char c : bytes) {
    *p++ = kDigits[c >> 4];
    *p++ = kDigits[c & 15];
  }
}

std::string Hex(std::string_view bytes) {
  std::string out;
  AppendHex(out, bytes);
  return out;
}

int HexDigit(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; }

// Into `out`, which holds hex.size() / 2 bytes.
bool UnhexInto(std::string_view hex, uint8_t* out) {
  // `hex` must have an even length, or hex[i + 1] would read past its end: Unhex tests for it, and
  // ParseRecord asks for exactly two digits a byte. On failure the bytes already decoded stay in
  // `out`.
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    *out++ = static_cast<uint8_t>(hi * 16 + lo);
  }
  return true;
}

bool Unhex(std::string_view hex, std::string& out) {
  if (hex.size() % 2) return false;
  out.assign(hex.size() / 2, '\0');
  return UnhexInto(hex, reinterpret_cast<uint8_t*>(out.data()));
}

std::string_view RecordBytes(const CardRecord& c) {
  return std::string_view(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
}

bool ParseRecord(std::string_view hex, CardRecord& c) {
  return hex.size() == c.bytes.size() * 2 && UnhexInto(hex, c.bytes.data());
}

// A file name the vdir can hold: no '/', not empty, not "." or "..".
bool ParseName(std::string_view hex, std::string& name) {
  return Unhex(hex, name) && !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string ExpectedText(const std::optional<uint64_t>& e) { return e ? HashText(*e) : "-"; }

bool ParseExpected(std::string_view text, std::optional<uint64_t>& e) {
  if (text == "-") {
    e.reset();
    return true;
  }
  uint64_t h = 0;
  if (!ParseHashText(text, h)) return false;
  e = h;
  return true;
}

// The words of a line split at single blanks; the last takes the rest.
std::vector<std::string_view> Words(std::string_view line, size_t count) {
  std::vector<std::string_view> out;
  // Cuts at most count - 1 times, so a last word with blanks in it stays whole: "H 12 a b" with a
  // count of 3 gives "H", "12" and "a b". Fewer blanks give fewer words, so callers test the size
  // before they use an index.
  while (out.size() + 1 < count) {
    const size_t at = line.find(' ');
    if (at == std::string_view::npos) break;
    out.push_back(line.substr(0, at));
    line.remove_prefix(at + 1);
  }
  out.push_back(line);
  return out;
}

bool ParseBase(std::string_view line, SyncState& state) {
  const auto w = Words(line, 6);
  SyncBase b;
  if (w.size() != 6 || w[0] != "B" || !ParseRecord(w[1], b.card) || !ParseRecord(w[2], b.vdir) ||
      !ParseName(w[4], b.file) || !UsableUid(w[5]))
    return false;
  if (w[3] != "-") {
    // ParseRecord decodes into a record that exists, so the optional needs a value first.
    b.read = CardRecord::Blank();
    if (!ParseRecord(w[3], *b.read)) return false;
  }
  // Reached once every field has parsed, so a damaged line leaves `state` alone. A second line
  // with the same UID replaces the first.
  state.base[std::string(w[5])] = std::move(b);
  return true;
}

bool ParseBytesHash(std::string_view line, SyncState& state) {
  const auto w = Words(line, 3);
  uint64_t h = 0;
  if (w.size() != 3 || w[0] != "H" || !ParseHashText(w[1], h)) return false;
  auto b = state.base.find(std::string(w[2]));
  if (b == state.base.end()) return false;
  b->second.bytes_hash = h;
  return true;
}

bool ParseStep(std::string_view line, SyncState& state) {
  FileStep s;
  if (line.substr(0, 4) == "P W ") {
    const auto w = Words(line.substr(4), 3);
    if (w.size() != 3 || !ParseName(w[0], s.temp) || !ParseName(w[1], s.target) || !ParseExpected(w[2], s.expected))
      return false;
  } else if (line.substr(0, 4) == "P R ") {
    const auto w = Words(line.substr(4), 2);
    s.remove = true;
    // A removal needs a hash to compare the target with, so "-" is refused here, while a write
    // takes it for a new file.
    if (w.size() != 2 || !ParseName(w[0], s.target) || !ParseExpected(w[1], s.expected) || !s.expected)
      return false;
  } else {
    return false;
  }
  state.plan.push_back(std::move(s));
  return true;
}

}  // namespace

std::string FormatSyncState(const SyncState& state) {
  std::string out;
  // A base has up to three records at two hex digits a byte, hence 6 * kRecordSize. The other
  // numbers are estimates; a longer state just makes the string grow.
  out.reserve(64 + state.vdir.size() + state.base.size() * (6 * kRecordSize + 160) + state.plan.size() * 200);
  out.append(kFirstLine).append("\r\n").append(kVdirWord).append(state.vdir).append("\r\n");
  for (const auto& [uid, b] : state.base) {
    out.append("B ");
    AppendHex(out, RecordBytes(b.card));
    out.push_back(' ');
    AppendHex(out, RecordBytes(b.vdir));
    out.push_back(' ');
    if (b.read)
      AppendHex(out, RecordBytes(*b.read));
    else
      out.push_back('-');
    out.push_back(' ');
    AppendHex(out, b.file);
    out.append(" ").append(uid).append("\r\n");
  }
  for (const auto& [uid, b] : state.base)
    if (b.bytes_hash) out.append("H ").append(HashText(*b.bytes_hash)).append(" ").append(uid).append("\r\n");
  for (const FileStep& s : state.plan) {
    if (s.remove)
      out += "P R " + Hex(s.target) + " " + ExpectedText(s.expected) + "\r\n";
    else
      out += "P W " + Hex(s.temp) + " " + Hex(s.target) + " " + ExpectedText(s.expected) + "\r\n";
  }
  return out;
}

SyncState ReadSyncState(const Folder& folder, std::vector<std::string>& notes) {
  SyncState state;
  std::string text;
  try {
    if (folder.KindOf(kSyncStateFileName) == Folder::Kind::kMissing) return state;
    text = folder.ReadText(kSyncStateFileName, kMaxStateBytes);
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
    // A last line without a line feed is still read: find gives npos, substr takes all that is
    // left, and `rest` becomes empty to end the loop.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_no;
    if (line_no == 1) {
      if (line != kFirstLine) {
        notes.push_back(std::string(kSyncStateFileName) +
                        ": not a sync state of this version; taken as no sync yet (cards met on both sides are paired)");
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
    // A blank line counts as damaged too, and so does an H line whose B line was left out: one bad
    // B line can be told as 2 damaged lines.
    if (!ParseBase(line, state) && !ParseBytesHash(line, state) && !ParseStep(line, state)) ++damaged;
  }
  if (damaged)
    notes.push_back(std::string(kSyncStateFileName) + ": " + std::to_string(damaged) +
                    (damaged == 1 ? " damaged line" : " damaged lines") + " left out; those cards sync as new");
  return state;
}

}  // namespace orvan::transfers
