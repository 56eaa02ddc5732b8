/*
 * Keeps the identities of cards in a text file beside the card file and gives them back to the
 * records found there. ReadSideFile reads the text and ParseRows turns it into rows that point
 * into it; from there ReadIdentityFile copies out entries, while MatchIdentityFile pairs the rows
 * with record hashes through MatchKeys. IdentifyRecords builds on that and mints an identity for a
 * record left without one. An IoError on reading and damaged lines become notes, and exact tells
 * whether the file already describes the records as they are.
 */
#include "cards/identity_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>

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
  // With no blank left the rest is the word and line becomes empty, so words missing from a short
  // line come out empty and fail their parse.
  size_t end = line.find(' ');
  std::string_view w = line.substr(0, end);
  line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
  return w;
}

// Checks the form only, not whether the date exists.
bool ParseRev(std::string_view s) {
  // YYYYMMDDTHHMMSSZ
  if (s.size() != 16 || s[8] != 'T' || s[15] != 'Z') return false;
  for (size_t i = 0; i < 15; ++i)
    if (i != 8 && (s[i] < '0' || s[i] > '9')) return false;
  return true;
}

// One line of the side file, its texts left in the buffer read.
struct SideRow {
  MatchKey key;
  // These point into the text that was parsed, so it must outlive the row and stay unmoved while
  // they are read.
  std::string_view rev, uid;
  long line = 0;
};

// Takes a line such as "2 0000000000000015 0000000000000014 20240131T120000Z urn:uuid:...": record
// 2, hash 21, and 20 before a write in flight. The UID is what remains after four words, so it may
// hold blanks.
bool ParseLine(std::string_view line, SideRow& row) {
  std::string_view record = Word(line), hash = Word(line), prev = Word(line), rev = Word(line);
  auto [p, ec] = std::from_chars(record.data(), record.data() + record.size(), row.key.record);
  if (ec != std::errc() || p != record.data() + record.size() || row.key.record < 1) return false;
  if (!ParseHashText(hash, row.key.hash) || row.key.hash == 0) return false;
  if (prev != "-") {
    if (!ParseHashText(prev, row.key.prev)) return false;
    row.key.has_prev = true;
  }
  if (!ParseRev(rev)) return false;
  row.rev = rev;
  row.uid = line;
  return UsableUid(row.uid);
}

// The usable lines of a side file, in file order; a line that repeats the
// UID of an earlier one is left out.
std::vector<SideRow> ParseRows(std::string_view text, std::vector<std::string>& notes) {
  std::vector<SideRow> rows;
  rows.reserve(text.size() / 64 + 1);  // a line of a minted UID is some 85 bytes
  long line_no = 0;
  long damaged = 0;
  std::vector<std::pair<long, std::string>> line_notes;  // by line
  // A last line without a line break is still read, and a final break adds no empty line.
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
    SideRow row;
    row.line = line_no;
    if (!ParseLine(line, row)) {
      // Seven damaged lines give five notes here and one of "2 more" at the end.
      if (++damaged <= 5) line_notes.emplace_back(line_no, "line " + std::to_string(line_no) + " is damaged; left out");
      continue;
    }
    rows.push_back(row);
  }
  // Repeated UIDs: in UID order the rows that share one lie side by side;
  // the first line of each stays.
  std::vector<uint32_t> order(rows.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Ties go by index, so the earliest line leads its group and the others get marked: UIDs b, a, b
  // sort as 1, 0, 2, and row 2 is the repeat.
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return rows[a].uid != rows[b].uid ? rows[a].uid < rows[b].uid : a < b;
  });
  std::vector<bool> repeated(rows.size(), false);
  bool any = false;
  for (size_t i = 1; i < order.size(); ++i)
    if (rows[order[i]].uid == rows[order[i - 1]].uid) any = repeated[order[i]] = true;
  if (any) {
    size_t kept = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (repeated[i]) {
        line_notes.emplace_back(rows[i].line,
                                "line " + std::to_string(rows[i].line) + " repeats the UID of an earlier line; left out");
        continue;
      }
      // kept never passes i, so no row is overwritten before it was looked at.
      rows[kept++] = rows[i];
    }
    rows.resize(kept);
    // Damage was noted before the repeats were, so the notes are put back in line order.
    std::stable_sort(line_notes.begin(), line_notes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  for (auto& [line, note] : line_notes) notes.push_back(std::move(note));
  if (damaged > 5) notes.push_back(std::to_string(damaged - 5) + " more damaged lines left out");
  if (line_no == 0) notes.emplace_back("empty; left out");
  return rows;
}

IdentityEntry EntryOf(const SideRow& row) {
  IdentityEntry e;
  e.record = row.key.record;
  e.identity = CardIdentity{std::string(row.uid), std::string(row.rev), row.key.hash};
  if (row.key.has_prev) e.prev = row.key.prev;
  return e;
}

// The side file of `folder` as read, with its usable rows; `missing` when
// there is none.
struct SideFile {
  std::string text;
  std::vector<SideRow> rows;
  bool missing = false;
};

SideFile ReadSideFile(const Folder& folder, std::vector<std::string>& notes) {
  SideFile f;
  try {
    if (folder.KindOf(kIdentityFileName) == Folder::Kind::kMissing) {
      f.missing = true;
      return f;
    }
    f.text = folder.ReadText(kIdentityFileName, kReadLimit);
  } catch (const IoError& e) {
    // missing stays false, so a file that could not be read is not taken for none, and the note
    // keeps MatchIdentityFile from calling it exact.
    notes.push_back(std::string(e.what()) + "; left out");
    return f;
  }
  std::vector<std::string> file_notes;
  f.rows = ParseRows(f.text, file_notes);
  for (const std::string& n : file_notes) notes.push_back(std::string(kIdentityFileName) + ": " + n);
  return f;
}

}  // namespace

// The order of the words must stay that of ParseLine, with the UID last.
std::string FormatIdentityFile(const std::vector<IdentityEntry>& entries) {
  std::string out = std::string(kFirstLine) + "\r\n";
  for (const IdentityEntry& e : entries)
    out += std::to_string(e.record) + " " + HashText(e.identity.hash) + " " + (e.prev ? HashText(*e.prev) : "-") + " " +
           e.identity.rev + " " + e.identity.uid + "\r\n";
  return out;
}

std::vector<IdentityEntry> ParseIdentityFile(std::string_view text, std::vector<std::string>& notes) {
  std::vector<IdentityEntry> entries;
  for (const SideRow& row : ParseRows(text, notes)) entries.push_back(EntryOf(row));
  return entries;
}

std::vector<IdentityEntry> ReadIdentityFile(const Folder& folder, std::vector<std::string>& notes, bool& missing,
                                            std::string* text_out) {
  SideFile f = ReadSideFile(folder, notes);
  missing = f.missing;
  std::vector<IdentityEntry> entries;
  entries.reserve(f.rows.size());
  for (const SideRow& row : f.rows) entries.push_back(EntryOf(row));
  // Moved out last, since the rows copied above point into it.
  if (text_out) *text_out = std::move(f.text);
  return entries;
}

void WriteIdentityFile(const Folder& folder, const std::vector<IdentityEntry>& entries) {
  folder.WriteText(kIdentityFileName, FormatIdentityFile(entries));
}

SideFileMatch MatchIdentityFile(const Folder& folder, const std::vector<uint64_t>& hashes) {
  SideFileMatch m;
  SideFile f = ReadSideFile(folder, m.notes);
  m.missing = f.missing;
  std::vector<MatchKey> keys;
  keys.reserve(f.rows.size());
  for (const SideRow& row : f.rows) keys.push_back(row.key);
  const std::vector<int> match = MatchKeys(hashes, keys);
  // Entries of no record (cards a rewrite left out) and the old hashes of a
  // finished write do no harm: they go at the next write.
  m.exact = m.notes.empty() && !m.missing;
  // Starts with no identity for each record; one that matches nothing stays empty for
  // IdentifyRecords to fill.
  m.identities.resize(hashes.size());
  for (size_t n = 0; n < hashes.size(); ++n) {
    if (match[n] < 0) {
      m.exact = false;
      continue;
    }
    const SideRow& row = f.rows[static_cast<size_t>(match[n])];
    // A match by the old hash or from another place still counts, but the file no longer describes
    // the record there, so it is not exact.
    if (row.key.record != static_cast<int64_t>(n + 1) || row.key.hash != hashes[n]) m.exact = false;
    // Takes the record's hash, not the row's: a row with hash 21 and 20 before, matched by a
    // record of 20, gives 20.
    m.identities[n] = CardIdentity{std::string(row.uid), std::string(row.rev), hashes[n]};
  }
  m.side_text = std::move(f.text);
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
  out.ids.reserve(records.size());
  for (size_t n = 0; n < records.size(); ++n) {
    std::optional<CardIdentity>& id = m.identities[n];
    if (!id) {
      id = CardIdentity{NewUid(), RevNow(), hashes[n]};
      // Without a side file no record is in one, so only a file that exists gets these notes.
      if (!m.missing)
        out.notes.push_back(std::string(kIdentityFileName) + ": " + RecordLabel(static_cast<int>(n + 1), records[n]) +
                            " is not in it; it has the new UID " + id->uid);
      ++out.minted;
    }
    out.ids.push_back(std::move(*id));
  }
  // Handed on only when it describes the records as they are; a minted identity means exact is
  // false.
  if (out.exact) out.side_text = std::move(m.side_text);
  return out;
}

}  // namespace orvan
