#include "exchange/import.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "cards/card_file.h"
#include "cards/card_table.h"
#include "cards/identity_file.h"
#include "exchange/card_export.h"
#include "exchange/card_import.h"
#include "exchange/card_source.h"
#include "exchange/csv_layouts.h"
#include "exchange/csv_reader.h"
#include "exchange/field_changes.h"
#include "exchange/import_report.h"
#include "exchange/input_text.h"
#include "exchange/text_convert.h"
#include "exchange/vcard_reader.h"
#include "exchange/vdir.h"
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
  ImportJob(const Options& options, Report& r, const char* what = "imported")
      : o(options), report(r), input_name(o.input == "-" ? "standard input" : o.input), verb(what) {}

  const Options& o;
  Report& report;
  const std::string input_name;
  const char* verb;  // "imported", or "listed" for a list of the input

  // The input: the file or standard input, its text as the readers take it.
  std::ifstream file;
  std::istream* source = &std::cin;
  std::optional<InputText> text;
  std::optional<std::istream> text_in;
  std::optional<Windows1252Fallback> plain;  // a CSV file's text when it has no UTF-16 mark
  std::istream* in = nullptr;
  bool folder_input = false;  // a folder of .vcf files
  Format format = Format::Unset;
  std::string about;  // what the summary says of the file: its layout, separator, code page

  // Read and mapped: the cards of the input, each with its notes.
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
  std::vector<std::string> existing_uids;  // the identities of `existing`
  bool created = false;                    // the card file was made by this import
  ino_t card_inode = 0;                    // the card file's, until the import replaces it

  // Matched by identity: cards of the input that update a card of the file,
  // and the line each has in the report ("" for none).
  std::vector<bool> matched;  // per card of the input
  std::vector<std::string> identity_lines;
  std::map<long, CardRecord> updated;  // by slot

  // Merged: the cards to add, after those in the file, with their UIDs, and
  // the lines on the cards, in the order of the input.
  std::vector<CardRecord> added;
  std::vector<std::string> added_uids;
  std::vector<std::string> lines;
  ImportTally tally;
  bool written = false;  // the card file holds the added cards

  int status = 0;  // 0 done, 1 the card file as it was, 3 the cards in and a later step failed

  long Have() const { return static_cast<long>(existing.size()); }
  long Total() const { return Have() + static_cast<long>(added.size()); }
  void Refuse(const std::string& why) {
    report.Error(input_name + ": " + why);
    status = 1;
  }
};

// BEGIN:VCARD first (after blanks) makes a vCard file, anything else CSV.
Format SniffFormat(std::string_view head) {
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
  for (const CsvLayoutRow& l : CsvLayouts()) names.emplace_back(l.name);
  return NameList(names);
}

// A row whose every field holds nothing but U+FFFD (what a decoder puts for
// bytes it could not read) and blanks: no card's value, whatever its column.
bool OnlyUnreadable(const std::vector<std::string>& row) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  bool any = false;
  for (std::string_view field : row) {
    field = TrimSpace(field);
    while (field.rfind(kReplacement, 0) == 0) {
      any = true;
      field = TrimSpace(field.substr(kReplacement.size()));
    }
    if (!field.empty()) return false;
  }
  return any;
}

void ReadCsv(ImportJob& job) {
  // Text that is not UTF-8 comes from a Windows program: Windows-1252. A
  // file is read again from its start (its text is its bytes); standard
  // input is held from where the format was told.
  if (job.text->encoding() == InputText::Encoding::kPlain) {
    const bool seekable = job.source != &std::cin;
    job.in = &job.plain.emplace(seekable ? *job.source : *job.in, seekable, job.input_name).stream();
  }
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
  job.about = layout.layout()->name;
  if (reader.separator() != ',') job.about += reader.separator() == ';' ? ", separated by ;" : ", separated by tabs";
  if (job.plain && job.plain->windows1252()) job.about += ", not UTF-8: read as Windows-1252";
  job.file_notes = layout.notes();
  while (reader.Next(row)) {
    if (static_cast<long>(job.cards.size()) >= kMaxInputCards) {
      job.too_many = true;
      break;
    }
    if (OnlyUnreadable(row)) {
      job.file_notes.push_back("row " + std::to_string(reader.row_number()) +
                               ": nothing but characters that could not be read (U+FFFD); left out");
      continue;
    }
    job.cards.push_back(layout.RowToCard(row));
  }
  for (const std::string& note : reader.TakeNotes()) job.file_notes.push_back(note);
  job.error = reader.error();
}

// ---- The steps.

bool OpenInput(ImportJob& job) {
  const Options& o = job.o;
  if (o.input != "-") {
    struct stat st;
    if (::stat(o.input.c_str(), &st) != 0) ThrowErrno("open", o.input);
    if (S_ISDIR(st.st_mode)) {
      if (o.format == Format::Csv) throw IoError(err::kPathFileAccess, o.input + ": a folder of vCard files, not CSV");
      job.folder_input = true;
      return true;
    }
    if (!S_ISREG(st.st_mode)) throw IoError(err::kPathFileAccess, o.input + ": not a regular file");
    job.file.open(o.input, std::ios::binary);
    if (!job.file) ThrowErrno("open", o.input);
    job.source = &job.file;
  }
  return true;
}

// UTF-16 (with a byte order mark, or told by its zero bytes) is read as
// UTF-8; UTF-32 is refused.
bool DecodeInput(ImportJob& job) {
  if (job.folder_input) return true;  // each file read on its own
  InputText& text = job.text.emplace(*job.source->rdbuf());
  const InputText::Encoding e = text.encoding();
  if (e == InputText::Encoding::kUtf32Le || e == InputText::Encoding::kUtf32Be) {
    job.Refuse(std::string(InputText::Name(e)) +
               " text (by its byte order mark), which is not read; save it as UTF-8 or UTF-16; nothing " + job.verb);
    return false;
  }
  job.in = &job.text_in.emplace(&text);
  return true;
}

// --format, else the file's name, else its first line; standard input is
// read as vCard.
bool ChooseFormat(ImportJob& job) {
  if (job.folder_input) return true;
  const Options& o = job.o;
  job.format = o.format != Format::Unset ? o.format : FormatOfName(o.input);
  if (job.format == Format::Unset && o.input != "-") job.format = SniffFormat(job.text->Head(256));
  if (job.format == Format::Unset) job.format = Format::Vcard;
  return true;
}

// The cards of a vdir, file by file.
void ReadFolder(ImportJob& job) {
  Vdir vdir = ReadVdir(Folder(job.o.input));
  job.file_notes = vdir.notes;
  for (VdirItem& item : vdir.items) {
    if (static_cast<long>(job.cards.size()) >= kMaxInputCards) {
      job.too_many = true;
      break;
    }
    job.cards.push_back(std::move(item.card));
  }
}

bool ReadAndMap(ImportJob& job) {
  if (job.folder_input) {
    ReadFolder(job);
  } else {
    if (job.format == Format::Vcard)
      ReadVcards(job);
    else
      ReadCsv(job);
    if (job.in->bad()) throw IoError(err::kDeviceIo, job.input_name + ": read error");
    if (job.text->without_mark())
      job.file_notes.insert(job.file_notes.begin(), std::string("read as ") + InputText::Name(job.text->encoding()) +
                                                        ", told by its zero bytes (it has no byte order mark)");
  }
  for (std::string& note : job.file_notes) note = job.input_name + ": " + note;
  return true;
}

bool CheckInput(ImportJob& job) {
  const bool csv = job.format == Format::Csv;
  std::string why;
  const std::string nothing = std::string("; nothing ") + job.verb;
  if (job.text && job.text->broken_at())
    why = std::string(InputText::Name(job.text->encoding())) + " text cut short: its last unit, at byte " +
          std::to_string(*job.text->broken_at()) + ", is broken (a byte alone, or half a surrogate pair)" + nothing;
  else if (!job.error.empty())
    why = job.error + nothing;
  else if (job.too_many)
    why = "more than " + std::to_string(kMaxInputCards) + " cards; the program loads at most " +
          std::to_string(CardLoadLimit()) + nothing;
  else if (job.cards.empty())
    why = "no cards found" + nothing;
  else if (std::all_of(job.cards.begin(), job.cards.end(), [](const ImportedCard& c) { return c.HoldsNothing(); }))
    why = std::string(csv ? "no row" : "no card") + " gives a field of the card a value" +
          (job.unknown_columns.empty() ? "" : "; columns not understood: " + NameList(job.unknown_columns)) + nothing;
  if (why.empty()) return true;
  job.Refuse(why);
  return false;
}

// Locks and loads the card file; a dry run only reads it.
bool OpenCardFile(ImportJob& job) {
  const Options& o = job.o;
  Folder& folder = job.folder.emplace(o.dir);
  CardFile& card_file = job.card_file.emplace(folder, true);
  size_t partial = 0;
  int count = 0;
  try {
    // Everything that would make a save of the card file or of its counter
    // fail, before anything is written (a dry run tells the same).
    CheckCardFiles(folder);
    if (!o.dry_run) {
      job.created = !folder.Exists(kCardFileName);
      count = card_file.OpenCardFile();
    }
  } catch (const IoError& e) {
    // The lock of a running orvan, or a folder that allows no change.
    if (std::string(e.what()).find(kCardFileInUse) != std::string::npos)
      job.report.Error(CardFilePath(o) + ": " + kCardFileInUse + "; nothing imported");
    else
      job.report.Error(std::string(e.what()) + "; nothing imported");
    job.status = 1;
    return false;
  }
  if (o.dry_run) {
    if (folder.Exists(kCardFileName)) job.existing = ReadCardFile(o, partial);
    if (job.Have() <= CardLoadLimit())
      for (const CardIdentity& id : IdentifyRecords(folder, job.existing).ids) job.existing_uids.push_back(id.uid);
  } else {
    struct stat st;
    if (::fstatat(folder.fd(), kCardFileName, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      partial = static_cast<size_t>(st.st_size) % kRecordSize;
      job.card_inode = st.st_ino;
    }
    if (count <= CardLoadLimit()) {
      job.table = AllocateCards(CardLoadLimit());
      card_file.LoadCards(*job.table, count);
      for (const std::string& note : card_file.TakeIdentityNotes()) job.file_notes.push_back(note);
      for (int n = 1; n <= count; ++n) {
        job.existing.push_back((*job.table)(n));
        job.existing_uids.push_back(card_file.IdentityOf(n)->uid);
      }
    } else {
      job.existing.resize(static_cast<size_t>(count));
    }
  }
  if (partial) job.file_notes.push_back(PartialNote(o, partial));
  if (IsSeedOnly(job.existing)) {
    job.existing.clear();
    job.existing_uids.clear();
  }
  return true;
}

// --only: the look-up code as the card holds it, or the first category
// before it was cut to the code's five characters; exactly, capitals too,
// as the labels and the phone list choose.
bool Chosen(const ImportedCard& c, const std::string& only) {
  std::string_view want = TrimSpace(only);
  return TrimBlanks(FieldUtf8(c.card, kCode)) == want || c.first_category == want;
}

// A card that is never added nor updates one: it holds nothing, or --only
// does not choose it.
bool LeftOut(const ImportedCard& c, const Options& o) {
  return c.HoldsNothing() || (!o.only.empty() && !Chosen(c, o.only));
}

// A card of the input whose UID is that of a card in the file updates that
// card, field by field; a UID given twice in the input is taken once.
bool MatchIdentity(ImportJob& job) {
  const Options& o = job.o;
  ImportTally& t = job.tally;
  job.matched.assign(job.cards.size(), false);
  job.identity_lines.assign(job.cards.size(), "");
  std::map<std::string, long> seen;  // UID -> card of the input
  for (size_t i = 0; i < job.cards.size(); ++i) {
    const ImportedCard& c = job.cards[i];
    const long n = static_cast<long>(i + 1);
    if (c.uid.empty() || LeftOut(c, o)) continue;
    auto [first, fresh] = seen.emplace(c.uid, n);
    auto known = std::find(job.existing_uids.begin(), job.existing_uids.end(), c.uid);
    std::string& line = job.identity_lines[i];
    if (!fresh) {
      ++t.repeated;
      if (o.verbose)
        line = CardLine(
            n, c, "the UID of card " + std::to_string(first->second) + " of " + job.input_name + " again, skipped");
    } else if (known != job.existing_uids.end()) {
      const long slot = known - job.existing_uids.begin() + 1;
      const std::vector<std::string> changes = FieldChanges(job.existing[static_cast<size_t>(slot - 1)], c.card);
      if (changes.empty()) {
        ++t.unchanged;
        if (o.verbose)
          line = CardLine(
              n, c, "the same as card " + std::to_string(slot) + " of " + kCardFileName + " (the same UID), unchanged");
      } else {
        job.updated[slot] = c.card;
        line = UpdateLine(n, c, "card " + std::to_string(slot) + " of " + kCardFileName + " (the same UID)", changes);
      }
    } else {
      continue;
    }
    job.matched[i] = true;
  }
  return true;
}

// What makes two cards the same card: a name and home phone, or for a card
// with no name (a firm's number, a row of only a phone) every field.
struct Sameness {
  std::string key;
  const char* what;
};

Sameness SamenessOf(const CardRecord& c) {
  auto text = [&](int f) {
    std::string v(c.Text(f));
    std::replace(v.begin(), v.end(), '\0', ' ');
    return v;
  };
  const bool named = !TrimRight(text(kLastName)).empty() || !TrimRight(text(kFirstName)).empty();
  Sameness s{named ? "" : "\x1e", named ? "last name, first name and home phone" : "every field (it has no name)"};
  for (int f = 0; f < kFieldCount; ++f) {
    if (named && f != kLastName && f != kFirstName && f != kHomePhone) continue;
    s.key += LayoutOf(f).is_integer ? std::to_string(c.Date(f)) : text(f);
    s.key.push_back('\x1f');
  }
  return s;
}

// Duplicates (see Sameness), against the cards in the file and the cards
// taken before from this input. A card that holds nothing is never added;
// one matched by its UID was told of by MatchIdentity.
bool Merge(ImportJob& job) {
  const Options& o = job.o;
  ImportTally& t = job.tally;
  std::vector<std::pair<std::string, std::string>> keys;  // key, where
  for (long n = 0; n < job.Have() && job.Have() <= CardLoadLimit(); ++n)
    keys.emplace_back(SamenessOf(job.existing[static_cast<size_t>(n)]).key,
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
    if (job.matched[static_cast<size_t>(n - 1)]) {
      const std::string& line = job.identity_lines[static_cast<size_t>(n - 1)];
      if (!line.empty()) job.lines.push_back(line);
      continue;
    }
    const Sameness same = SamenessOf(c.card);
    auto found = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == same.key; });
    if (found != keys.end() && !o.keep_duplicates) {
      left_out(t.duplicates, c, "equal in " + std::string(same.what) + " to " + found->second + ", skipped");
      continue;
    }
    if (o.first >= 0 && static_cast<long>(job.added.size()) >= o.first) {
      left_out(t.past_first, c, "left out past --first " + std::to_string(o.first));
      continue;
    }
    keys.emplace_back(same.key, "card " + std::to_string(n) + " of " + job.input_name);
    job.added.push_back(c.card);
    job.added_uids.push_back(c.uid);
    if (c.HasPoints()) job.lines.push_back(CardLine(n, c));
  }
  return true;
}

// Whether DBASE-01.REC is another file than the one the import opened.
bool CardFileReplaced(const ImportJob& job) {
  struct stat st;
  return ::fstatat(job.folder->fd(), kCardFileName, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_ino != job.card_inode;
}

// A card file this import made is taken away again while it is empty: a
// refused or failed import leaves the folder as it found it.
void RemoveMadeCardFile(const ImportJob& job) {
  struct stat st;
  if (job.created && ::fstatat(job.folder->fd(), kCardFileName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      st.st_ino == job.card_inode && st.st_size == 0)
    job.folder->Remove(kCardFileName);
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
  RemoveMadeCardFile(job);
  return false;
}

// The card file as it was, kept as DBASE-01.BAK before it changes (the
// next import replaces it); never over anything but a regular file. It comes
// after the checks that can refuse and before the counter and the card file
// are written; a dry run tells the same refusal.
bool Backup(ImportJob& job) {
  if ((job.added.empty() && job.updated.empty()) || job.created || !job.folder->Exists(kCardFileName)) return true;
  const Folder::Kind kind = job.folder->KindOf(kBackupFileName);
  if (kind != Folder::Kind::kMissing && kind != Folder::Kind::kRegular) {
    job.report.Error(job.folder->path() + "/" + kBackupFileName +
                     " is not a regular file; the copy of the card file cannot go there; nothing imported");
    job.status = 1;
    return false;
  }
  if (job.o.dry_run) return true;
  try {
    // With the card file's permissions, owner and group: a private card
    // file has a private copy, and root's import in another user's folder
    // leaves the copy theirs as the card file is.
    ReplaceOptions how;
    how.model = kCardFileName;
    ReplaceFile(*job.folder, std::string(kBackupFileName) + "~", kBackupFileName,
                job.folder->ReadText(kCardFileName, kMaxBackup), how);
  } catch (const IoError& e) {
    job.report.Error(std::string(e.what()) + "; nothing imported");
    job.status = 1;
    return false;
  }
  job.tally.backup = kBackupFileName;
  return true;
}

// Slots after the cards in use. The counter first, then the whole card file
// replaced in one step, both under the lock the card file was opened with:
// an orvan started meanwhile is refused, and never finds its counter undone
// by this import. A failure before the replacement puts the counter back and
// leaves the folder as it was (status 1); one after it, the folder's flush,
// leaves the cards in (status 3).
bool Write(ImportJob& job) {
  if ((job.added.empty() && job.updated.empty()) || job.o.dry_run) return true;
  for (const auto& [at, card] : job.updated) {
    CardRecord& in_file = (*job.table)(static_cast<int>(at));
    const int16_t recno = in_file.RecNo();
    in_file = card;
    in_file.SetRecNo(recno);
  }
  int slot = static_cast<int>(job.Have());
  for (size_t i = 0; i < job.added.size(); ++i) {
    ++slot;
    (*job.table)(slot) = job.added[i];
    (*job.table)(slot).SetRecNo(static_cast<int16_t>(slot));
    // The card keeps the UID it came with, where it has a usable one.
    const std::string& uid = job.added_uids[i];
    job.card_file->SetIdentity(slot, UsableUid(uid) ? uid : NewUid());
  }
  const Folder& folder = *job.folder;
  std::optional<std::string> counter;  // FILE-NUM.DAT as it was, when it was there
  bool counter_written = false;
  try {
    if (folder.KindOf(kCounterFileName) != Folder::Kind::kMissing) counter = folder.ReadText(kCounterFileName);
    WriteCardCounter(folder, slot, counter.value_or(""));
    counter_written = true;
    job.card_file->SaveAllCards(*job.table, slot);
  } catch (const IoError& e) {
    if (CardFileReplaced(job)) {
      job.report.Error(std::string(e.what()) + "; the cards are in " + CardFilePath(job.o) +
                       ", but they may not survive a power cut");
      job.written = true;
      job.status = 3;
      return true;
    }
    try {
      if (counter_written && !counter)
        folder.Remove(kCounterFileName);
      else if (counter_written && *counter != NumberLine(slot))
        folder.WriteText(kCounterFileName, *counter);
    } catch (const IoError&) {
      // Left as it is: orvan sets the counter from the card file when it starts.
    }
    try {
      RemoveMadeCardFile(job);
    } catch (const IoError&) {
      // An empty card file, which orvan takes for a new one.
    }
    job.report.Error(std::string(e.what()) + "; nothing imported");
    job.status = 1;
    return false;
  }
  job.written = true;
  return true;
}

// The summary first; what the file and the cards added lost after it.
bool Summarize(ImportJob& job) {
  ImportTally& t = job.tally;
  t.input = job.input_name;
  t.source = job.about;
  t.read = static_cast<long>(job.cards.size());
  t.added = static_cast<long>(job.added.size());
  t.updated = static_cast<long>(job.updated.size());
  t.only = job.o.only;
  t.first = job.o.first;
  t.dry_run = job.o.dry_run;
  t.total = job.Total();
  job.report.Result(SummaryLine(t));
  if (t.added > 0 || t.updated > 0 || job.o.verbose)
    for (const std::string& note : job.file_notes) job.report.Note(note);
  for (const std::string& line : job.lines) job.report.Note(line);
  return true;
}

// The result line reached standard output, or the status says what became
// of the card file: 1 as it was, 3 with the cards in.
bool FinishResult(ImportJob& job) {
  try {
    job.report.FinishOutput();
  } catch (const IoError& e) {
    job.report.Error(std::string(e.what()) + (job.written ? "; the cards are in " + CardFilePath(job.o) : ""));
    job.status = job.written ? 3 : 1;
  }
  return true;
}

using Step = bool (*)(ImportJob& job);  // false: the import ends here
constexpr Step kSteps[] = {OpenInput, DecodeInput, ChooseFormat, ReadAndMap, CheckInput, OpenCardFile, MatchIdentity,
                           Merge,     CheckFit,    Backup,       Write,      Summarize,  FinishResult};
// The steps that read the input, for a list of it.
constexpr Step kReadSteps[] = {OpenInput, DecodeInput, ChooseFormat, ReadAndMap, CheckInput};

}  // namespace

int CardLoadLimit() { return kMaxLoadableCards; }

int Import(const Options& o, Report& report) {
  ImportJob job(o, report);
  for (Step step : kSteps)
    if (!step(job)) break;
  return job.status;
}

std::optional<std::vector<ImportedCard>> ReadImportSource(const Options& o, Report& report, const char* verb) {
  ImportJob job(o, report, verb);
  for (Step step : kReadSteps)
    if (!step(job)) return std::nullopt;
  for (const std::string& note : job.file_notes) report.Note(note);
  return std::move(job.cards);
}

}  // namespace orvan::exchange
