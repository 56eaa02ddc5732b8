#include "exchange/import.h"

#include <fcntl.h>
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
#include "exchange/csv_layouts.h"
#include "exchange/csv_reader.h"
#include "exchange/import_report.h"
#include "exchange/input_text.h"
#include "exchange/text_convert.h"
#include "exchange/vcard_reader.h"
#include "files/io_error.h"
#include "text/text_format.h"

namespace orvan::exchange {
namespace {

constexpr long kMaxInputCards = 10000;
// The card file is a few dozen kilobytes when the program can load it.
constexpr size_t kMaxBackup = 1u << 24;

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
  std::optional<InputText> text;
  Format format = Format::Unset;
  std::string source;  // what the summary says of the file: its layout, separator, code page
  std::vector<ImportedCard> cards;
  std::vector<std::string> file_notes;  // on the input or the card file, whole lines
  std::vector<std::string> unknown_columns;
  std::string error;  // the input could not be read to its end
  bool too_many = false;

  // The card file, locked for the whole import as the program locks it.
  std::optional<Folder> folder;
  std::optional<CardFile> card_file;
  std::optional<CardTable> table;
  std::vector<CardRecord> existing;
  bool created = false;  // the card file was made by this import

  // Merged: the cards to add, after those in the file, and the lines on
  // the cards, in the order of the input.
  std::vector<CardRecord> added;
  std::vector<std::string> lines;
  ImportTally tally;

  int status = 0;

  long Have() const { return static_cast<long>(existing.size()); }
  long Total() const { return Have() + static_cast<long>(added.size()); }
  void Refuse(const std::string& why) {
    report.Error(input_name + ": " + why);
    status = 1;
  }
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

void ReadVcards(ImportJob& job) {
  VcardReader reader(*job.in);
  VcardEntry e;
  while (reader.Next(e)) {
    if (static_cast<long>(job.cards.size()) >= kMaxInputCards) {
      job.too_many = true;
      break;
    }
    job.cards.push_back(VcardToCard(e));
  }
  job.file_notes = reader.OutsideNotes();
}

std::string LayoutNames() {
  std::vector<std::string> names;
  for (const CsvLayoutRow& l : CsvLayouts()) names.push_back(l.name);
  return NameList(names);
}

void ReadCsv(ImportJob& job) {
  // Text that is not UTF-8 comes from a Windows program: Windows-1252.
  job.text.emplace(*job.in, job.in != &std::cin, job.input_name);
  job.in = &job.text->stream();
  CsvReader reader(*job.in);
  std::vector<std::string> row;
  if (!reader.Next(row)) {
    job.error = reader.error().empty() ? "no header row" : reader.error();
    return;
  }
  CsvLayout layout(row);
  job.unknown_columns = layout.unknown();
  if (!layout.layout()) {
    job.error = "the header row is none of the CSV layouts read here (" + LayoutNames() +
                "); columns not understood: " + NameList(layout.unknown());
    return;
  }
  job.source = layout.layout()->name;
  if (reader.separator() != ',') job.source += reader.separator() == ';' ? ", separated by ;" : ", separated by tabs";
  if (job.text->windows1252()) job.source += ", not UTF-8: read as Windows-1252";
  job.file_notes = layout.notes();
  while (reader.Next(row)) {
    if (static_cast<long>(job.cards.size()) >= kMaxInputCards) {
      job.too_many = true;
      break;
    }
    job.cards.push_back(layout.RowToCard(row));
  }
  for (const std::string& note : reader.TakeNotes()) job.file_notes.push_back(note);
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
  if (job.format == Format::Vcard)
    ReadVcards(job);
  else
    ReadCsv(job);
  if (job.in->bad()) throw IoError(err::kDeviceIo, job.input_name + ": read error");
  for (std::string& note : job.file_notes) note = job.input_name + ": " + note;
  return true;
}

bool CheckInput(ImportJob& job) {
  const bool csv = job.format == Format::Csv;
  std::string why;
  if (!job.error.empty())
    why = job.error + "; nothing imported";
  else if (job.too_many)
    why = "more than " + std::to_string(kMaxInputCards) + " cards; the program loads at most " +
          std::to_string(CardLoadLimit()) + "; nothing imported";
  else if (job.cards.empty())
    why = "no cards found; nothing imported";
  else if (std::all_of(job.cards.begin(), job.cards.end(), [](const ImportedCard& c) { return c.HoldsNothing(); }))
    why = std::string(csv ? "no row" : "no card") + " gives a field of the card a value" +
          (job.unknown_columns.empty() ? "" : "; columns not understood: " + NameList(job.unknown_columns)) +
          "; nothing imported";
  if (why.empty()) return true;
  job.Refuse(why);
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
  if (partial) job.file_notes.push_back(PartialNote(o, partial));
  if (IsSeedOnly(job.existing)) job.existing.clear();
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

// --only: the look-up code as the card holds it, or the first category
// before it was cut to the code's five characters; exactly, capitals too,
// as the labels and the phone list choose.
bool Chosen(const ImportedCard& c, const std::string& only) {
  std::string_view want = TrimSpace(only);
  return TrimBlanks(FieldUtf8(c.card, kCode)) == want || c.first_category == want;
}

// Duplicates: equal last name, first name and home phone, against the cards
// in the file and the cards taken before from this input.
bool Merge(ImportJob& job) {
  const Options& o = job.o;
  ImportTally& t = job.tally;
  std::vector<std::pair<std::string, std::string>> keys;  // key, where
  for (long n = 0; n < job.Have() && job.Have() <= CardLoadLimit(); ++n)
    keys.emplace_back(DuplicateKey(job.existing[static_cast<size_t>(n)]),
                      "card " + std::to_string(n + 1) + " of " + std::string(kCardFileName));
  long n = 0;
  auto left_out = [&](long& count, const ImportedCard& c, const std::string& why) {
    ++count;
    if (o.verbose) job.lines.push_back(CardLine(n, c, why));
  };
  for (const ImportedCard& c : job.cards) {
    ++n;
    if (c.HoldsNothing()) {
      left_out(t.holding_nothing, c, "holds nothing a card keeps, left out");
      continue;
    }
    if (!o.only.empty() && !Chosen(c, o.only)) {
      left_out(t.not_chosen, c, "not chosen by --only " + o.only);
      continue;
    }
    std::string key = DuplicateKey(c.card);
    auto same = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
    if (same != keys.end() && !o.keep_duplicates) {
      left_out(t.duplicates, c, "equal in last name, first name and home phone to " + same->second + ", skipped");
      continue;
    }
    if (o.first >= 0 && static_cast<long>(job.added.size()) >= o.first) {
      left_out(t.past_first, c, "left out past --first " + std::to_string(o.first));
      continue;
    }
    keys.emplace_back(key, "card " + std::to_string(n) + " of " + job.input_name);
    job.added.push_back(c.card);
    if (c.HasPoints()) job.lines.push_back(CardLine(n, c));
  }
  return true;
}

bool CheckFit(ImportJob& job) {
  if (job.Total() <= CardLoadLimit()) return true;
  const long fit = std::max(0L, CardLoadLimit() - job.Have());
  std::string how = fit == 0 ? "no card would fit"
                             : Cards(static_cast<size_t>(fit)) + " would fit: take the first with --first " +
                                   std::to_string(fit) +
                                   ", or choose cards with --only CODE (their look-up code or first category)";
  job.Refuse("import refused: " + Cards(job.added.size()) + " to add to the " + std::to_string(job.Have()) + " in " +
             kCardFileName + " make " + std::to_string(job.Total()) + ", more than the " +
             std::to_string(CardLoadLimit()) + " the program can load; " + how + "; nothing written");
  if (job.created && job.card_file->RecordCount() == 0) job.folder->Remove(kCardFileName);
  return false;
}

// The card file as it was, kept as DBASE-01.BAK before it changes (the
// next import replaces it); never over anything but a regular file.
bool Backup(ImportJob& job) {
  if (job.added.empty() || job.o.dry_run || job.created) return true;
  const Folder::Kind kind = job.folder->KindOf(kBackupFileName);
  if (kind != Folder::Kind::kMissing && kind != Folder::Kind::kRegular) {
    job.report.Error(job.folder->path() + "/" + kBackupFileName +
                     " is not a regular file; the copy of the card file cannot go there; nothing imported");
    job.status = 1;
    return false;
  }
  // With the card file's permissions: a private card file has a private copy.
  struct stat st;
  if (::fstatat(job.folder->fd(), kCardFileName, &st, AT_SYMLINK_NOFOLLOW) != 0) ThrowErrno("stat", kCardFileName);
  ReplaceFile(*job.folder, std::string(kBackupFileName) + "~", kBackupFileName,
              job.folder->ReadText(kCardFileName, kMaxBackup), static_cast<unsigned>(st.st_mode & 07777));
  // And its owner, where the one who imports may give it (root in another
  // user's folder): the copy is theirs as the card file is.
  (void)!::fchownat(job.folder->fd(), kBackupFileName, st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW);
  job.tally.backup = kBackupFileName;
  return true;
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

// The summary first; what the file and the cards added lost after it.
bool Summarize(ImportJob& job) {
  ImportTally& t = job.tally;
  t.input = job.input_name;
  t.source = job.source;
  t.read = static_cast<long>(job.cards.size());
  t.added = static_cast<long>(job.added.size());
  t.only = job.o.only;
  t.first = job.o.first;
  t.dry_run = job.o.dry_run;
  t.total = job.Total();
  job.report.Result(SummaryLine(t));
  if (t.added > 0 || job.o.verbose)
    for (const std::string& note : job.file_notes) job.report.Note(note);
  for (const std::string& line : job.lines) job.report.Note(line);
  return true;
}

using Step = bool (*)(ImportJob& job);  // false: the import ends here
constexpr Step kSteps[] = {OpenInput, ReadAndMap, CheckInput, OpenCardFile, Merge, CheckFit, Backup, Write, Summarize};

}  // namespace

int CardLoadLimit() { return kMaxLoadableCards; }

int Import(const Options& o, Report& report) {
  ImportJob job(o, report);
  for (Step step : kSteps)
    if (!step(job)) break;
  return job.status;
}

}  // namespace orvan::exchange
