#include "exchange/import.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "cards/card_file.h"
#include "cards/card_table.h"
#include "exchange/card_export.h"
#include "exchange/card_import.h"
#include "exchange/card_source.h"
#include "exchange/csv_columns.h"
#include "exchange/csv_reader.h"
#include "exchange/vcard_reader.h"
#include "files/io_error.h"
#include "text/text_format.h"

namespace orvan::exchange {
namespace {

constexpr long kMaxInputCards = 10000;

// An import, from step to step. Each step reads what those before it left
// and may end the import with `status`.
struct ImportJob {
  ImportJob(const Options& options, Report& r)
      : o(options), report(r), input_name(o.input == "-" ? "standard input" : o.input) {}

  const Options& o;
  Report& report;
  const std::string input_name;

  // Read and mapped: the cards of the input, each with its notes.
  std::ifstream file;
  std::istream* in = &std::cin;
  Format format = Format::Unset;
  std::vector<ImportedCard> cards;
  std::string error;  // the input could not be read to its end
  bool too_many = false;

  // The card file, locked for the whole import as the program locks it.
  std::optional<Folder> folder;
  std::optional<CardFile> card_file;
  std::optional<CardTable> table;
  std::vector<CardRecord> existing;
  bool created = false;  // the card file was made by this import

  // Merged: the cards to add, after those in the file.
  std::vector<CardRecord> added;
  long skipped = 0;

  int status = 0;

  long Have() const { return static_cast<long>(existing.size()); }
  long Total() const { return Have() + static_cast<long>(added.size()); }
};

Format SniffFormat(std::istream& in) {
  char buf[256];
  in.read(buf, sizeof buf);
  std::string head(buf, static_cast<size_t>(in.gcount()));
  in.clear();
  in.seekg(0);
  size_t i = head.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  while (i < head.size() && std::isspace(static_cast<unsigned char>(head[i]))) ++i;
  return UpperAZ(head.substr(i, 11)) == "BEGIN:VCARD" ? Format::Vcard : Format::Csv;
}

void ReadVcards(ImportJob& job, std::vector<std::string>& file_notes) {
  VcardReader reader(*job.in);
  VcardEntry e;
  while (reader.Next(e)) {
    if (static_cast<long>(job.cards.size()) >= kMaxInputCards) {
      job.too_many = true;
      break;
    }
    job.cards.push_back(VcardToCard(e));
  }
  file_notes = reader.OutsideNotes();
}

void ReadCsv(ImportJob& job, std::vector<std::string>& file_notes) {
  CsvReader reader(*job.in);
  std::vector<std::string> row;
  if (!reader.Next(row)) {
    job.error = reader.error().empty() ? "no header row" : reader.error();
    return;
  }
  CsvLayout layout(row);
  file_notes = layout.notes();
  if (!layout.knows_any()) {
    job.error = "the header row names none of the card's columns (" + std::string(OwnCsvColumns()[0].name) + ", " +
                OwnCsvColumns()[1].name + ", ...)";
    return;
  }
  while (reader.Next(row)) {
    if (static_cast<long>(job.cards.size()) >= kMaxInputCards) {
      job.too_many = true;
      break;
    }
    job.cards.push_back(layout.RowToCard(row));
  }
  for (const std::string& note : reader.TakeNotes()) file_notes.push_back(note);
  job.error = reader.error();
}

// ---- The steps.

bool OpenInput(ImportJob& job) {
  const Options& o = job.o;
  job.format = o.format != Format::Unset ? o.format : FormatOfName(o.input);
  if (o.input != "-") {
    struct stat st;
    if (::stat(o.input.c_str(), &st) != 0) ThrowErrno("open", o.input);
    if (!S_ISREG(st.st_mode)) throw IoError(err::kPathFileAccess, o.input + ": not a regular file");
    job.file.open(o.input, std::ios::binary);
    if (!job.file) ThrowErrno("open", o.input);
    job.in = &job.file;
    if (job.format == Format::Unset) job.format = SniffFormat(job.file);
  }
  if (job.format == Format::Unset) job.format = Format::Vcard;
  return true;
}

bool ReadAndMap(ImportJob& job) {
  std::vector<std::string> file_notes;
  if (job.format == Format::Vcard)
    ReadVcards(job, file_notes);
  else
    ReadCsv(job, file_notes);
  if (job.in->bad()) throw IoError(err::kDeviceIo, job.input_name + ": read error");
  for (const std::string& note : file_notes) job.report.Note(job.input_name + ": " + note);
  return true;
}

bool CheckInput(ImportJob& job) {
  std::string why;
  if (!job.error.empty())
    why = job.error + "; nothing imported";
  else if (job.too_many)
    why = "more than " + std::to_string(kMaxInputCards) + " cards; the program loads at most " +
          std::to_string(CardLoadLimit()) + "; nothing imported";
  else if (job.cards.empty())
    why = "no cards found; nothing imported";
  if (why.empty()) return true;
  job.report.Error(job.input_name + ": " + why);
  job.status = 1;
  return false;
}

// Locks and loads the card file; a dry run only reads it.
bool OpenCardFile(ImportJob& job) {
  const Options& o = job.o;
  Folder& folder = job.folder.emplace(o.dir);
  CardFile& card_file = job.card_file.emplace(folder);
  size_t partial = 0;
  if (o.dry_run) {
    if (folder.Exists(kCardFileName)) job.existing = ReadCardFile(o, partial);
  } else {
    job.created = !folder.Exists(kCardFileName);
    int count = 0;
    try {
      count = card_file.OpenCardFile();
    } catch (const IoError& e) {
      // The lock of a running orvan, or a folder that allows no change.
      if (std::string(e.what()).find(kCardFileInUse) != std::string::npos)
        job.report.Error(CardFilePath(o) + ": " + kCardFileInUse + "; nothing imported");
      else
        job.report.Error(std::string(e.what()) + "; nothing imported");
      job.status = 1;
      return false;
    }
    struct stat st;
    if (::fstatat(folder.fd(), kCardFileName, &st, 0) == 0) partial = static_cast<size_t>(st.st_size) % kRecordSize;
    if (count <= CardLoadLimit()) {
      job.table = AllocateCards(CardLoadLimit());
      card_file.LoadCards(*job.table, count);
      for (int n = 1; n <= count; ++n) job.existing.push_back((*job.table)(n));
    } else {
      job.existing.resize(static_cast<size_t>(count));
    }
  }
  NotePartial(o, partial, job.report);
  if (IsSeedOnly(job.existing)) {
    job.report.Note(CardFilePath(o) + ": the empty first record of a new card file is replaced");
    job.existing.clear();
  }
  return true;
}

std::string DuplicateKey(const CardRecord& c) {
  std::string k;
  for (int f : {kLastName, kFirstName, kHomePhone}) {
    std::string v(c.Text(f));
    std::replace(v.begin(), v.end(), '\0', ' ');
    k += v;
    k.push_back('\x1f');
  }
  return k;
}

// Duplicates: equal last name, first name and home phone, against the cards
// in the file and the cards taken before from this input. Every card's
// notes are told here, in the order of the input.
bool Merge(ImportJob& job) {
  std::vector<std::pair<std::string, std::string>> keys;  // key, where
  for (long n = 0; n < job.Have() && job.Have() <= CardLoadLimit(); ++n)
    keys.emplace_back(DuplicateKey(job.existing[static_cast<size_t>(n)]),
                      "card " + std::to_string(n + 1) + " of " + std::string(kCardFileName));
  long n = 0;
  for (const ImportedCard& c : job.cards) {
    ++n;
    const std::string label = job.input_name + ": " + CardLabel(n, c.name);
    for (const std::string& note : c.notes) job.report.Note(label + ": " + note);
    std::string key = DuplicateKey(c.card);
    auto same = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
    if (same != keys.end() && !job.o.keep_duplicates) {
      job.report.Note(label + ": equal in last name, first name and home phone to " + same->second + ", skipped");
      ++job.skipped;
      continue;
    }
    keys.emplace_back(key, "card " + std::to_string(n) + " of " + job.input_name);
    job.added.push_back(c.card);
  }
  return true;
}

bool CheckFit(ImportJob& job) {
  if (job.Total() <= CardLoadLimit()) return true;
  const long fit = std::max(0L, CardLoadLimit() - job.Have());
  job.report.Error(job.input_name + ": import refused: " + std::to_string(job.added.size()) + " cards to add to the " +
                   std::to_string(job.Have()) + " in " + kCardFileName + " make " + std::to_string(job.Total()) +
                   ", more than the " + std::to_string(CardLoadLimit()) + " the program can load; " +
                   std::to_string(fit) + (fit == 1 ? " card" : " cards") + " would fit; nothing written");
  if (job.created && job.card_file->RecordCount() == 0) job.folder->Remove(kCardFileName);
  job.status = 1;
  return false;
}

// Slots after the cards in use; the whole file replaced in one step.
bool Write(ImportJob& job) {
  if (job.added.empty() || job.o.dry_run) return true;
  int slot = static_cast<int>(job.Have());
  for (const CardRecord& c : job.added) {
    ++slot;
    (*job.table)(slot) = c;
    (*job.table)(slot).SetRecNo(static_cast<int16_t>(slot));
  }
  job.card_file->SaveAllCards(*job.table, slot);
  WriteCardCounter(*job.folder, slot);
  return true;
}

bool Summarize(ImportJob& job) {
  std::string line = job.input_name + ": " + Cards(job.cards.size()) + " read, " + std::to_string(job.added.size()) +
                     (job.o.dry_run ? " would be added" : " added");
  if (job.skipped) line += ", " + std::to_string(job.skipped) + " skipped as duplicates";
  const std::string total = Cards(static_cast<size_t>(job.Total()));
  if (job.added.empty())
    line += "; nothing written";
  else if (job.o.dry_run)
    line += std::string("; ") + kCardFileName + " would hold " + total + " (dry run, nothing written)";
  else
    line += std::string("; ") + kCardFileName + " holds " + total;
  job.report.Result(line);
  return true;
}

using Step = bool (*)(ImportJob& job);  // false: the import ends here
constexpr Step kSteps[] = {OpenInput, ReadAndMap, CheckInput, OpenCardFile, Merge, CheckFit, Write, Summarize};

}  // namespace

int CardLoadLimit() { return kMaxLoadableCards; }

int Import(const Options& o, Report& report) {
  ImportJob job(o, report);
  for (Step step : kSteps)
    if (!step(job)) break;
  return job.status;
}

}  // namespace orvan::exchange
