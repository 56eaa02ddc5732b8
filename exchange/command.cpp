#include "exchange/command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "cards/card_file.h"
#include "cards/card_table.h"
#include "cards/identity_file.h"
#include "exchange/card_export.h"
#include "exchange/card_import.h"
#include "exchange/card_sync.h"
#include "exchange/csv_reader.h"
#include "exchange/field_changes.h"
#include "exchange/vcard_identity.h"
#include "exchange/vcard_reader.h"
#include "exchange/vdir.h"
#include "exchange/vdir_export.h"
#include "files/io_error.h"

#ifndef ORVAN_VERSION
#define ORVAN_VERSION "unknown"
#endif

namespace orvan::exchange {
namespace {

constexpr const char* kUsage =
    "Usage: orvan-cards [--dir DIR] VERB [OPTIONS]\n"
    "Moves the cards of DBASE-01.REC (in the current folder, or in DIR) to and\n"
    "from vCard and CSV files.\n"
    "  export [--format vcard|csv] [-o FILE | --vdir VDIR]\n"
    "                                          write every card (vCard 4.0 or CSV)\n"
    "  import [--format vcard|csv] [--keep-duplicates] [--dry-run] FILE|VDIR\n"
    "                                          add the cards of FILE after the cards\n"
    "  list [FILE|VDIR]                        one line per card\n"
    "  sync VDIR                               keep the cards and VDIR equal, both ways\n"
    "orvan-cards VERB --help tells more of a verb. Exit status: 0 done, 1 refused\n"
    "or failed, 2 a usage error.\n";

constexpr const char* kExportUsage =
    "Usage: orvan-cards [--dir DIR] export [--format vcard|csv] [-o FILE | --vdir VDIR]\n"
    "Writes every card of DBASE-01.REC in file order to FILE (standard output\n"
    "when FILE is - or not given): vCard 4.0 (the default, or FILE ending in\n"
    ".vcf) with each card's UID, REV and PRODID, or CSV with a header row (FILE\n"
    "ending in .csv), UTF-8. --vdir writes one vCard file per card, named after\n"
    "its UID, into the folder VDIR (vdirsyncer's layout, fileext = \".vcf\"); a\n"
    "file that holds the card's UID already is written over, keeping what the\n"
    "card has no place for. Reads card files of any length, also while orvan\n"
    "runs. What a card holds that cannot come back exactly is reported on\n"
    "standard error.\n";

constexpr const char* kImportUsage =
    "Usage: orvan-cards [--dir DIR] import [--format vcard|csv] [--keep-duplicates]\n"
    "                   [--dry-run] FILE|VDIR\n"
    "Adds the cards of FILE (vCard 2.1, 3.0 or 4.0, or CSV with a header row;\n"
    "- for standard input; or a folder of .vcf files) after the cards of\n"
    "DBASE-01.REC. A card whose UID is that of a card in the file updates that\n"
    "card, field by field, instead. Every value that does not fit the card is\n"
    "reported on standard error, card by card. A card of no known UID that is\n"
    "equal in last name, first name and home phone to one already in the file\n"
    "is skipped unless --keep-duplicates. An import that would take the file\n"
    "past the cards the program can load is refused whole. --dry-run reports\n"
    "without writing. Refused while orvan runs in the folder.\n";

constexpr const char* kListUsage =
    "Usage: orvan-cards [--dir DIR] list [FILE|VDIR]\n"
    "Prints one line per card of DBASE-01.REC (or of the vCard or CSV file, or\n"
    "the folder of .vcf files, as an import would read them): slot, last name,\n"
    "first name, middle initial, home phone and work phone, UTF-8.\n";

constexpr const char* kSyncUsage =
    "Usage: orvan-cards [--dir DIR] sync VDIR\n"
    "Keeps DBASE-01.REC and the folder VDIR of .vcf files (a vdir, as vdirsyncer\n"
    "and khard use it; made when missing) equal, both ways: a card added, changed\n"
    "or deleted on one side since the last sync is added, changed or deleted on\n"
    "the other. A card changed on both sides keeps DBASE-01.REC's version; the\n"
    "other is kept in VDIR under the name the report gives. Cards past the 126\n"
    "the program loads are not added and stay in VDIR. The state of the last sync\n"
    "is DBASE-01.SYN. Refused while orvan runs in the folder. Exit status 1 when\n"
    "refused or when a card found no room.\n";

enum class Format { Unset, Vcard, Csv };

struct Options {
  std::string dir = ".";
  std::string verb;
  Format format = Format::Unset;
  std::string output;  // export
  std::string vdir;    // export --vdir
  std::string input;   // import, list, sync
  bool keep_duplicates = false;
  bool dry_run = false;
  bool help = false;
  bool version = false;
};

struct UsageError {
  std::string text;
};

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i]) return false;
  return true;
}

Format FormatOfName(const std::string& name) {
  if (EndsWithNoCase(name, ".csv")) return Format::Csv;
  if (EndsWithNoCase(name, ".vcf") || EndsWithNoCase(name, ".vcard")) return Format::Vcard;
  return Format::Unset;
}

Options Parse(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const char* what) {
      if (i + 1 >= args.size()) throw UsageError{a + " needs " + what};
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version" && o.verb.empty()) {
      o.version = true;
    } else if (a == "--dir") {
      o.dir = value("a folder");
    } else if (a.rfind("--dir=", 0) == 0) {
      o.dir = a.substr(6);
    } else if (o.verb.empty()) {
      if (a != "export" && a != "import" && a != "list" && a != "sync")
        throw UsageError{a.rfind("-", 0) == 0 ? "unknown option " + a : "unknown verb " + a};
      o.verb = a;
    } else if ((a == "--format" || a.rfind("--format=", 0) == 0) && o.verb != "sync") {
      std::string f = a == "--format" ? value("vcard or csv") : a.substr(9);
      if (f == "vcard")
        o.format = Format::Vcard;
      else if (f == "csv")
        o.format = Format::Csv;
      else
        throw UsageError{"--format takes vcard or csv, not " + f};
    } else if (a == "-o" && o.verb == "export") {
      o.output = value("a file");
    } else if (a == "--vdir" && o.verb == "export") {
      o.vdir = value("a folder");
    } else if (a == "--keep-duplicates" && o.verb == "import") {
      o.keep_duplicates = true;
    } else if (a == "--dry-run" && o.verb == "import") {
      o.dry_run = true;
    } else if (o.verb != "export" && o.input.empty() && (a == "-" || a.rfind("-", 0) != 0)) {
      o.input = a;
    } else {
      throw UsageError{(a.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + a + " for " + o.verb};
    }
  }
  if (o.help || o.version) return o;
  if (o.verb.empty()) throw UsageError{"no verb given (export, import, list or sync)"};
  if (o.verb == "import" && o.input.empty()) throw UsageError{"import needs a FILE"};
  if (o.verb == "sync" && (o.input.empty() || o.input == "-")) throw UsageError{"sync needs a folder VDIR"};
  if (!o.vdir.empty() && !o.output.empty()) throw UsageError{"export takes -o or --vdir, not both"};
  if (!o.vdir.empty() && o.format == Format::Csv) throw UsageError{"--vdir writes vCard files, not CSV"};
  return o;
}

std::string CardFilePath(const Options& o) { return (o.dir == "." ? std::string() : o.dir + "/") + kCardFileName; }

// Every whole record of DBASE-01.REC, read without a lock and without
// changing anything; `partial` gets the bytes of a cut record at the end.
std::vector<CardRecord> ReadCardFile(const Options& o, size_t& partial) {
  Folder folder(o.dir);
  int fd = ::openat(folder.fd(), kCardFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) ThrowErrno("open", CardFilePath(o));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw IoError(err::kPathFileAccess, CardFilePath(o) + ": not a regular file");
  }
  std::vector<CardRecord> cards;
  std::string buf;
  char chunk[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      ThrowErrno(e, "read", CardFilePath(o));
    }
    if (n == 0) break;
    buf.append(chunk, static_cast<size_t>(n));
    size_t whole = buf.size() / kRecordSize * kRecordSize;
    for (size_t off = 0; off < whole; off += kRecordSize) {
      CardRecord r;
      std::memcpy(r.bytes.data(), buf.data() + off, kRecordSize);
      cards.push_back(r);
    }
    buf.erase(0, whole);
  }
  ::close(fd);
  partial = buf.size();
  return cards;
}

// The one record a new card file is seeded with: RecNo and zero bytes.
bool IsSeedOnly(const std::vector<CardRecord>& cards) {
  if (cards.size() != 1) return false;
  const auto& b = cards[0].bytes;
  return std::all_of(b.begin() + 2, b.end(), [](uint8_t x) { return x == 0; });
}

std::string Cards(size_t n) { return std::to_string(n) + (n == 1 ? " card" : " cards"); }

std::string CardLabel(long n, const std::string& name) { return "card " + std::to_string(n) + " (" + name + ")"; }

void NoteFileShape(const Options& o, std::vector<CardRecord>& cards, size_t partial, std::ostream& err) {
  if (partial)
    err << CardFilePath(o) << ": a partial record of " << partial
        << " bytes at the end is left out, as the program leaves it out\n";
  if (IsSeedOnly(cards)) {
    err << CardFilePath(o) << ": only the empty first record of a new card file; no cards\n";
    cards.clear();
  }
}

// The cards' identities for an export. New UIDs go to the side file, under
// the card file's lock, before anything is exported, so that the next export
// gives every card the same UID. While orvan holds the card file it keeps
// the side file itself; a card it could not give a UID gets one for this
// export alone.
std::vector<CardIdentity> ExportIdentities(const Options& o, std::vector<CardRecord>& cards, std::ostream& err) {
  Folder folder(o.dir);
  RecordIdentities found = IdentifyRecords(folder, cards);
  if (found.minted > 0) {
    CardFile lock(folder, true);
    try {
      lock.OpenCardFile();
    } catch (const IoError& e) {
      for (const std::string& note : found.notes) err << note << "\n";
      err << "orvan-cards: " << e.what() << "; " << Cards(static_cast<size_t>(found.minted)) << " without a UID in "
          << kIdentityFileName << " have one for this export only\n";
      return found.ids;
    }
    size_t partial = 0;
    cards = ReadCardFile(o, partial);  // as it is under the lock
    if (IsSeedOnly(cards)) cards.clear();
    found = IdentifyRecords(folder, cards);
    std::vector<IdentityEntry> entries;
    for (size_t n = 0; n < cards.size(); ++n) entries.push_back({static_cast<int64_t>(n + 1), found.ids[n], {}});
    WriteIdentityFile(folder, entries);
  }
  for (const std::string& note : found.notes) err << note << "\n";
  return found.ids;
}

int Export(const Options& o, std::ostream& out, std::ostream& err) {
  size_t partial = 0;
  std::vector<CardRecord> cards = ReadCardFile(o, partial);
  NoteFileShape(o, cards, partial, err);
  Format f = o.format != Format::Unset ? o.format : FormatOfName(o.output);
  if (f == Format::Unset) f = Format::Vcard;
  std::vector<CardIdentity> ids;
  if (f == Format::Vcard) ids = ExportIdentities(o, cards, err);
  if (!o.vdir.empty()) {
    const long written = ExportToVdir(o.vdir, cards, ids, err);
    err << CardFilePath(o) << ": " << Cards(cards.size()) << " exported to " << o.vdir << " (" << written
        << (written == 1 ? " file" : " files") << " written)\n";
    return 0;
  }
  std::string text = f == Format::Csv ? CsvHeader() : std::string();
  long n = 0;
  for (const CardRecord& c : cards) {
    ++n;
    std::vector<std::string> notes;
    text += f == Format::Csv ? CardToCsv(c, notes) : IdentifiedVcard(c, ids[static_cast<size_t>(n - 1)], notes);
    for (const std::string& note : notes) err << CardLabel(n, CardName(c)) << ": " << note << "\n";
  }
  if (o.output.empty() || o.output == "-") {
    out << text;
    out.flush();
    if (!out) throw IoError(err::kDiskFull, "standard output: write failed");
  } else {
    // Never over the card file itself.
    struct stat a, b;
    if (::stat(o.output.c_str(), &a) == 0 && ::stat(CardFilePath(o).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
      throw IoError(err::kPathFileAccess, o.output + ": is the card file itself");
    std::ofstream file(o.output, std::ios::binary | std::ios::trunc);
    if (!file) ThrowErrno("create", o.output);
    file << text;
    file.close();
    if (!file) ThrowErrno("write", o.output);
  }
  err << CardFilePath(o) << ": " << Cards(cards.size()) << " exported\n";
  return 0;
}

Format SniffFormat(std::istream& in) {
  char buf[256];
  in.read(buf, sizeof buf);
  std::string head(buf, static_cast<size_t>(in.gcount()));
  in.clear();
  in.seekg(0);
  size_t i = head.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  while (i < head.size() && std::isspace(static_cast<unsigned char>(head[i]))) ++i;
  std::string word = head.substr(i, 11);
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word == "BEGIN:VCARD" ? Format::Vcard : Format::Csv;
}

constexpr long kMaxInputCards = 10000;

struct ReadResult {
  std::vector<ImportedCard> cards;
  std::vector<std::string> file_notes;
  std::string error;  // the input could not be read to its end
  bool too_many = false;
};

ReadResult ReadInput(std::istream& in, Format f) {
  ReadResult r;
  if (f == Format::Vcard) {
    VcardReader reader(in);
    VcardEntry e;
    while (reader.Next(e)) {
      if (static_cast<long>(r.cards.size()) >= kMaxInputCards) {
        r.too_many = true;
        break;
      }
      r.cards.push_back(VcardToCard(e));
    }
    r.file_notes = reader.OutsideNotes();
  } else {
    CsvReader reader(in);
    std::vector<std::string> row;
    if (!reader.Next(row)) {
      r.error = reader.error().empty() ? "no header row" : reader.error();
      return r;
    }
    CsvLayout layout(row);
    r.file_notes = layout.notes();
    if (!layout.knows_any()) {
      r.error = "the header row names none of the card's columns (" + std::string(kCsvColumns[0]) + ", " +
                kCsvColumns[1] + ", ...)";
      return r;
    }
    while (reader.Next(row)) {
      if (static_cast<long>(r.cards.size()) >= kMaxInputCards) {
        r.too_many = true;
        break;
      }
      r.cards.push_back(layout.RowToCard(row));
    }
    for (const std::string& note : reader.TakeNotes()) r.file_notes.push_back(note);
    r.error = reader.error();
  }
  return r;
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

// The cards of a vdir, file by file.
ReadResult ReadFolder(const std::string& path) {
  ReadResult r;
  Vdir vdir = ReadVdir(Folder(path));
  for (const std::string& note : vdir.notes) r.file_notes.push_back(note);
  for (VdirItem& item : vdir.items) {
    if (static_cast<long>(r.cards.size()) >= kMaxInputCards) {
      r.too_many = true;
      break;
    }
    r.cards.push_back(std::move(item.card));
  }
  return r;
}

// Reads the input of an import or a list: a file, standard input or a
// folder of .vcf files. Reports what is wrong with it; nullopt when it
// gives no cards.
std::optional<ReadResult> ReadSource(const Options& o, const std::string& input_name, const char* verb,
                                     std::ostream& err) {
  std::ifstream file;
  std::istream* in = &std::cin;
  Format f = o.format != Format::Unset ? o.format : FormatOfName(o.input);
  bool folder = false;
  if (o.input != "-") {
    struct stat st;
    if (::stat(o.input.c_str(), &st) != 0) ThrowErrno("open", o.input);
    folder = S_ISDIR(st.st_mode);
    if (!folder && !S_ISREG(st.st_mode)) throw IoError(err::kPathFileAccess, o.input + ": not a regular file");
    if (folder && o.format == Format::Csv)
      throw IoError(err::kPathFileAccess, o.input + ": a folder of vCard files, not CSV");
    if (!folder) {
      file.open(o.input, std::ios::binary);
      if (!file) ThrowErrno("open", o.input);
      in = &file;
      if (f == Format::Unset) f = SniffFormat(file);
    }
  }
  if (f == Format::Unset) f = Format::Vcard;

  ReadResult r = folder ? ReadFolder(o.input) : ReadInput(*in, f);
  if (!folder && in->bad()) throw IoError(err::kDeviceIo, input_name + ": read error");
  for (const std::string& note : r.file_notes) err << input_name << ": " << note << "\n";
  if (!r.error.empty()) {
    err << "orvan-cards: " << input_name << ": " << r.error << "; nothing " << verb << "\n";
    return std::nullopt;
  }
  if (r.too_many) {
    err << "orvan-cards: " << input_name << ": more than " << kMaxInputCards << " cards; the program loads at most "
        << CardLoadLimit() << "; nothing " << verb << "\n";
    return std::nullopt;
  }
  if (r.cards.empty()) {
    err << "orvan-cards: " << input_name << ": no cards found; nothing " << verb << "\n";
    return std::nullopt;
  }
  return r;
}

int Import(const Options& o, std::ostream& out, std::ostream& err) {
  const std::string input_name = o.input == "-" ? "standard input" : o.input;
  std::optional<ReadResult> source = ReadSource(o, input_name, "imported", err);
  if (!source) return 1;
  ReadResult& r = *source;

  // The card file, locked for the whole import as the program locks it.
  Folder folder(o.dir);
  CardFile card_file(folder, true);
  std::vector<CardRecord> existing;
  std::vector<std::string> existing_uids;
  size_t partial = 0;
  std::optional<CardTable> table;
  int count = 0;
  bool created = false;  // the card file was made by this import
  if (o.dry_run) {
    if (folder.Exists(kCardFileName)) existing = ReadCardFile(o, partial);
    if (static_cast<long>(existing.size()) <= CardLoadLimit())
      for (const CardIdentity& id : IdentifyRecords(folder, existing).ids) existing_uids.push_back(id.uid);
  } else {
    created = !folder.Exists(kCardFileName);
    try {
      count = card_file.OpenCardFile();
    } catch (const IoError& e) {
      // The lock of a running orvan, or a folder that allows no change.
      if (std::string(e.what()).find("in use by another program") != std::string::npos)
        err << "orvan-cards: " << CardFilePath(o)
            << ": the card file is in use by another program (is orvan running in this "
               "folder?); nothing imported\n";
      else
        err << "orvan-cards: " << e.what() << "; nothing imported\n";
      return 1;
    }
    struct stat st;
    if (::fstatat(folder.fd(), kCardFileName, &st, 0) == 0) partial = static_cast<size_t>(st.st_size) % kRecordSize;
    if (count <= CardLoadLimit()) {
      table = AllocateCards(CardLoadLimit());
      card_file.LoadCards(*table, count);
      for (const std::string& note : card_file.TakeIdentityNotes()) err << note << "\n";
      for (int n = 1; n <= count; ++n) {
        existing.push_back((*table)(n));
        existing_uids.push_back(card_file.IdentityOf(n)->uid);
      }
    } else {
      existing.resize(static_cast<size_t>(count));
    }
  }
  if (partial)
    err << CardFilePath(o) << ": a partial record of " << partial
        << " bytes at the end is left out, as the program leaves it out\n";
  bool seed = IsSeedOnly(existing);
  if (seed) {
    err << CardFilePath(o) << ": the empty first record of a new card file is replaced\n";
    existing.clear();
    existing_uids.clear();
  }
  const long have = static_cast<long>(existing.size());

  // Duplicates: equal last name, first name and home phone, against the
  // cards in the file and the cards taken before from this input.
  std::vector<std::pair<std::string, std::string>> keys;  // key, where
  for (long n = 0; n < have && have <= CardLoadLimit(); ++n)
    keys.emplace_back(DuplicateKey(existing[static_cast<size_t>(n)]),
                      "card " + std::to_string(n + 1) + " of " + std::string(kCardFileName));
  std::vector<std::pair<CardRecord, std::string>> added;  // with its UID
  std::map<long, CardRecord> updated;                     // by slot
  std::map<std::string, long> input_uids;                 // UID -> card of the input
  long skipped = 0, unchanged = 0, repeated = 0;
  long n = 0;
  for (const ImportedCard& c : r.cards) {
    ++n;
    const std::string label = input_name + ": " + CardLabel(n, c.name);
    for (const std::string& note : c.notes) err << label << ": " << note << "\n";
    // A card of a known UID updates its card, field by field.
    if (!c.uid.empty()) {
      auto [seen, first] = input_uids.emplace(c.uid, n);
      if (!first) {
        err << label << ": the UID of card " << seen->second << " of " << input_name << " again, skipped\n";
        ++repeated;
        continue;
      }
      auto known = std::find(existing_uids.begin(), existing_uids.end(), c.uid);
      if (known != existing_uids.end()) {
        const long slot = known - existing_uids.begin() + 1;
        const std::vector<std::string> changes = FieldChanges(existing[static_cast<size_t>(slot - 1)], c.card);
        for (const std::string& change : changes)
          err << label << ": card " << slot << " of " << kCardFileName << " (the same UID): " << change << "\n";
        if (changes.empty())
          ++unchanged;
        else
          updated[slot] = c.card;
        continue;
      }
    }
    std::string key = DuplicateKey(c.card);
    auto same = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
    if (same != keys.end() && !o.keep_duplicates) {
      err << label << ": equal in last name, first name and home phone to " << same->second << ", skipped\n";
      ++skipped;
      continue;
    }
    keys.emplace_back(key, "card " + std::to_string(n) + " of " + input_name);
    added.emplace_back(c.card, c.uid);
  }
  const long total = have + static_cast<long>(added.size());
  if (total > CardLoadLimit()) {
    const long fit = std::max(0L, CardLoadLimit() - have);
    err << "orvan-cards: " << input_name << ": import refused: " << added.size() << " cards to add to the " << have
        << " in " << kCardFileName << " make " << total << ", more than the " << CardLoadLimit()
        << " the program can load; " << fit << (fit == 1 ? " card" : " cards") << " would fit; nothing written\n";
    if (created && card_file.RecordCount() == 0) folder.Remove(kCardFileName);
    return 1;
  }
  std::ostringstream summary;
  summary << input_name << ": " << Cards(r.cards.size()) << " read, " << added.size()
          << (o.dry_run ? " would be added" : " added");
  if (!updated.empty()) summary << ", " << updated.size() << (o.dry_run ? " would be updated" : " updated");
  if (unchanged) summary << ", " << unchanged << " unchanged";
  if (skipped) summary << ", " << skipped << " skipped as duplicates";
  if (repeated) summary << ", " << repeated << " skipped as repeated UIDs";
  if (added.empty() && updated.empty()) {
    out << summary.str() << "; nothing written\n";
    return 0;
  }
  if (o.dry_run) {
    out << summary.str() << "; " << kCardFileName << " would hold " << Cards(static_cast<size_t>(total))
        << " (dry run, nothing written)\n";
    return 0;
  }
  // Slots after the cards in use; the whole file replaced in one step.
  for (const auto& [at, card] : updated) {
    const int16_t recno = (*table)(static_cast<int>(at)).RecNo();
    (*table)(static_cast<int>(at)) = card;
    (*table)(static_cast<int>(at)).SetRecNo(recno);
  }
  int slot = static_cast<int>(have);
  for (const auto& [card, uid] : added) {
    ++slot;
    (*table)(slot) = card;
    (*table)(slot).SetRecNo(static_cast<int16_t>(slot));
    // The card keeps the UID it came with, where it has a usable one.
    card_file.SetIdentity(slot, UsableUid(uid) ? uid : NewUid());
  }
  card_file.SaveAllCards(*table, slot);
  WriteCardCounter(folder, slot);
  out << summary.str() << "; " << kCardFileName << " holds " << Cards(static_cast<size_t>(total)) << "\n";
  return 0;
}

int List(const Options& o, std::ostream& out, std::ostream& err) {
  int slot = 0;
  if (!o.input.empty()) {
    const std::string input_name = o.input == "-" ? "standard input" : o.input;
    std::optional<ReadResult> source = ReadSource(o, input_name, "listed", err);
    if (!source) return 1;
    for (const ImportedCard& c : source->cards) out << ListLine(++slot, c.card) << "\n";
    out.flush();
    return 0;
  }
  size_t partial = 0;
  std::vector<CardRecord> cards = ReadCardFile(o, partial);
  NoteFileShape(o, cards, partial, err);
  for (const CardRecord& c : cards) out << ListLine(++slot, c) << "\n";
  out.flush();
  return 0;
}

}  // namespace

int CardLoadLimit() { return static_cast<int>(kTableLimitBytes / kRecordSize) - kSpareSlots; }

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  try {
    o = Parse(args);
  } catch (const UsageError& e) {
    err << "orvan-cards: " << e.text << " (see orvan-cards --help)\n";
    return 2;
  }
  if (o.version) {
    out << "orvan-cards " << ORVAN_VERSION << "\n";
    return 0;
  }
  if (o.help) {
    out << (o.verb == "export"   ? kExportUsage
            : o.verb == "import" ? kImportUsage
            : o.verb == "list"   ? kListUsage
            : o.verb == "sync"   ? kSyncUsage
                                 : kUsage);
    return 0;
  }
  try {
    if (o.verb == "export") return Export(o, out, err);
    if (o.verb == "import") return Import(o, out, err);
    if (o.verb == "sync") return SyncCards(o.dir, o.input, out, err);
    return List(o, out, err);
  } catch (const IoError& e) {
    err << "orvan-cards: " << e.what() << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    err << "orvan-cards: out of memory\n";
    return 1;
  }
}

}  // namespace orvan::exchange
