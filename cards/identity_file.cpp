#include "cards/identity_file.h"

#include <cerrno>
#include <charconv>
#include <set>

#include "cards/report_name.h"
#include "files/io_error.h"
#include "text/cp437.h"
#include "text/text_format.h"
#include "text/utf8.h"

namespace orvan {
namespace {

constexpr std::string_view kFirstLine = "ORVAN CARD IDENTITIES 1";
// 226 cards in a card table of the program; an import adds past that
// (up to the load limit), and a line is at most some 300 bytes.
constexpr size_t kReadLimit = 1 << 20;

// The next blank-separated word of `line`, taken off its front.
std::string_view Word(std::string_view& line) {
  size_t end = line.find(' ');
  std::string_view w = line.substr(0, end);
  line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
  return w;
}

bool ParseRev(std::string_view s) {
  // YYYYMMDDTHHMMSSZ
  if (s.size() != 16 || s[8] != 'T' || s[15] != 'Z') return false;
  for (size_t i = 0; i < 15; ++i)
    if (i != 8 && (s[i] < '0' || s[i] > '9')) return false;
  return true;
}

bool ParseLine(std::string_view line, IdentityEntry& e) {
  std::string_view record = Word(line), hash = Word(line), prev = Word(line), rev = Word(line);
  auto [p, ec] = std::from_chars(record.data(), record.data() + record.size(), e.record);
  if (ec != std::errc() || p != record.data() + record.size() || e.record < 1) return false;
  if (!ParseHashText(hash, e.identity.hash) || e.identity.hash == 0) return false;
  if (prev != "-") {
    uint64_t v = 0;
    if (!ParseHashText(prev, v)) return false;
    e.prev = v;
  }
  if (!ParseRev(rev)) return false;
  e.identity.rev = std::string(rev);
  e.identity.uid = std::string(line);
  return UsableUid(e.identity.uid);
}

}  // namespace

std::string FormatIdentityFile(const std::vector<IdentityEntry>& entries) {
  std::string out = std::string(kFirstLine) + "\r\n";
  for (const IdentityEntry& e : entries)
    out += std::to_string(e.record) + " " + HashText(e.identity.hash) + " " + (e.prev ? HashText(*e.prev) : "-") + " " +
           e.identity.rev + " " + e.identity.uid + "\r\n";
  return out;
}

std::vector<IdentityEntry> ParseIdentityFile(std::string_view text, std::vector<std::string>& notes) {
  std::vector<IdentityEntry> entries;
  std::set<std::string> uids;
  long line_no = 0;
  long damaged = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_no;
    if (line_no == 1) {
      if (line != kFirstLine) {
        notes.push_back("not a file of card identities (its first line is not \"" + std::string(kFirstLine) +
                        "\"); left out");
        return {};
      }
      continue;
    }
    if (line.empty()) continue;
    IdentityEntry e;
    if (!ParseLine(line, e)) {
      if (++damaged <= 5) notes.push_back("line " + std::to_string(line_no) + " is damaged; left out");
      continue;
    }
    if (!uids.insert(e.identity.uid).second) {
      notes.push_back("line " + std::to_string(line_no) + " repeats the UID of an earlier line; left out");
      continue;
    }
    entries.push_back(std::move(e));
  }
  if (damaged > 5) notes.push_back(std::to_string(damaged - 5) + " more damaged lines left out");
  if (line_no == 0) notes.emplace_back("empty; left out");
  return entries;
}

std::vector<IdentityEntry> ReadIdentityFile(const Folder& folder, std::vector<std::string>& notes, bool& missing,
                                            std::string* text_out) {
  missing = false;
  std::string text;
  try {
    if (folder.KindOf(kIdentityFileName) == Folder::Kind::kMissing) {
      missing = true;
      return {};
    }
    text = folder.ReadText(kIdentityFileName, kReadLimit);
  } catch (const IoError& e) {
    notes.push_back(std::string(e.what()) + "; left out");
    return {};
  }
  std::vector<std::string> file_notes;
  std::vector<IdentityEntry> entries = ParseIdentityFile(text, file_notes);
  if (text_out) *text_out = text;
  for (const std::string& n : file_notes) notes.push_back(std::string(kIdentityFileName) + ": " + n);
  return entries;
}

void WriteIdentityFile(const Folder& folder, const std::vector<IdentityEntry>& entries) {
  folder.WriteText(kIdentityFileName, FormatIdentityFile(entries));
}

SideFileMatch MatchIdentityFile(const Folder& folder, const std::vector<uint64_t>& hashes) {
  SideFileMatch m;
  std::vector<IdentityEntry> entries = ReadIdentityFile(folder, m.notes, m.missing, &m.side_text);
  const std::vector<int> match = MatchIdentities(hashes, entries);
  // Entries of no record (cards a rewrite left out) and the old hashes of a
  // finished write do no harm: they go at the next write.
  m.exact = m.notes.empty() && !m.missing;
  for (size_t n = 0; n < hashes.size(); ++n) {
    if (match[n] < 0) {
      m.identities.emplace_back();
      m.exact = false;
      continue;
    }
    const IdentityEntry& e = entries[static_cast<size_t>(match[n])];
    if (e.record != static_cast<int64_t>(n + 1) || e.identity.hash != hashes[n]) m.exact = false;
    CardIdentity id = e.identity;
    id.hash = hashes[n];
    m.identities.emplace_back(std::move(id));
  }
  return m;
}

std::string RecordLabel(int n, const CardRecord& card) { return ReportName(n, card); }

RecordIdentities IdentifyRecords(const Folder& folder, const std::vector<CardRecord>& records) {
  std::vector<uint64_t> hashes;
  for (const CardRecord& c : records) hashes.push_back(ContentHash(c));
  SideFileMatch m = MatchIdentityFile(folder, hashes);
  RecordIdentities out;
  out.notes = std::move(m.notes);
  out.exact = m.exact;
  for (size_t n = 0; n < records.size(); ++n) {
    std::optional<CardIdentity>& id = m.identities[n];
    if (!id) {
      id = CardIdentity{NewUid(), RevNow(), hashes[n]};
      if (!m.missing)
        out.notes.push_back(std::string(kIdentityFileName) + ": " + RecordLabel(static_cast<int>(n + 1), records[n]) +
                            " is not in it; it has the new UID " + id->uid);
      ++out.minted;
    }
    out.ids.push_back(*id);
  }
  if (out.exact) out.side_text = m.side_text;
  return out;
}

}  // namespace orvan
