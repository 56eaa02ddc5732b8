#include "transfers/import.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "cards/card_file.h"
#include "cards/card_table.h"
#include "cards/deck_replace.h"
#include "cards/identity_file.h"
#include "cards/report_name.h"
#include "cards/shown_value.h"
#include "files/io_error.h"
#include "formats/card_export.h"
#include "formats/card_import.h"
#include "formats/csv_layouts.h"
#include "formats/csv_reader.h"
#include "formats/field_changes.h"
#include "formats/input_text.h"
#include "formats/text_convert.h"
#include "formats/vcard_reader.h"
#include "text/cp437.h"
#include "text/text_format.h"
#include "transfers/card_sameness.h"
#include "transfers/card_source.h"
#include "transfers/import_report.h"
#include "transfers/vdir.h"

namespace orvan::transfers {

using namespace formats;

namespace {

constexpr long kMaxInputCards = 10000;

// The input of an import as read: its cards and what is told of it.
struct InputCards {
  std::string name;  // as the reports name it
  Format format = Format::Unset;
  std::vector<ImportedCard> cards;
  std::vector<std::string> notes;  // on the input, whole lines
  std::vector<std::string> unknown_columns;
  std::string about;  // what the summary says of the file: its layout, separator, code page
  std::string error;  // the input could not be read to its end
  bool too_many = false;

  // Takes one more card, or says there are too many.
  bool Take(ImportedCard card) {
    if (static_cast<long>(cards.size()) >= kMaxInputCards) {
      too_many = true;
      return false;
    }
    cards.push_back(std::move(card));
    return true;
  }
};

// An input file or standard input, its text as the readers take it.
struct InputStream {
  std::ifstream file;
  std::istream* source = &std::cin;
  std::optional<InputText> text;
  std::optional<std::istream> text_in;
  std::optional<Windows1252Fallback> plain;  // a CSV file's text when it has no UTF-16 mark
  std::istream* in = nullptr;
};

std::string InputName(const ImportRequest& o) { return o.input == "-" ? "standard input" : o.input; }

// BEGIN:VCARD first (after blanks) makes a vCard file, anything else CSV.
Format SniffFormat(std::string_view head) {
  size_t i = head.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  while (i < head.size() && std::isspace(static_cast<unsigned char>(head[i]))) ++i;
  return UpperAZ(head.substr(i, 11)) == "BEGIN:VCARD" ? Format::Vcard : Format::Csv;
}

void ReadVcards(std::istream& in, InputCards& input) {
  VcardReader reader(in);
  VcardEntry e;
  while (reader.Next(e))
    if (!input.Take(VcardToCard(e))) break;
  input.notes = reader.OutsideNotes();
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

void ReadCsv(InputStream& stream, InputCards& input) {
  // Text that is not UTF-8 comes from a Windows program: Windows-1252. A
  // file is read again from its start (its text is its bytes); standard
  // input is held from where the format was told.
  if (stream.text->encoding() == InputText::Encoding::kPlain) {
    const bool seekable = stream.source != &std::cin;
    stream.in = &stream.plain.emplace(seekable ? *stream.source : *stream.in, seekable, input.name).stream();
  }
  CsvReader reader(*stream.in);
  std::vector<std::string> row;
  if (!reader.Next(row)) {
    input.error = reader.error().empty() ? "no header row" : reader.error();
    return;
  }
  CsvLayout layout(row);
  input.unknown_columns = layout.unknown();
  if (!layout.layout()) {
    input.error = "the header row is none of the CSV layouts read here (" + LayoutNames() +
                  "); columns not understood: " + NameList(layout.unknown());
    return;
  }
  input.about = layout.layout()->name;
  if (reader.separator() != ',') input.about += reader.separator() == ';' ? ", separated by ;" : ", separated by tabs";
  if (stream.plain && stream.plain->windows1252()) input.about += ", not UTF-8: read as Windows-1252";
  input.notes = layout.notes();
  while (reader.Next(row)) {
    if (OnlyUnreadable(row)) {
      input.notes.push_back("row " + std::to_string(reader.row_number()) +
                            ": nothing but characters that could not be read (U+FFFD); left out");
      continue;
    }
    if (!input.Take(layout.RowToCard(row))) break;
  }
  for (const std::string& note : reader.TakeNotes()) input.notes.push_back(note);
  input.error = reader.error();
}

// The cards of a vdir, file by file.
void ReadFolder(const std::string& path, InputCards& input) {
  Vdir vdir = ReadVdir(Folder(path));
  input.notes = vdir.notes;
  for (VdirItem& item : vdir.items)
    if (!input.Take(std::move(item.card))) break;
}

// Whether the input is a folder of vCard files; throws IoError for one that
// cannot be read.
bool IsFolderInput(const ImportRequest& o) {
  if (o.input == "-") return false;
  struct stat st;
  if (::stat(o.input.c_str(), &st) != 0) ThrowErrno("open", o.input);
  if (S_ISDIR(st.st_mode)) {
    if (o.format == Format::Csv) throw IoError(err::kPathFileAccess, o.input + ": a folder of vCard files, not CSV");
    return true;
  }
  if (!S_ISREG(st.st_mode)) throw IoError(err::kPathFileAccess, o.input + ": not a regular file");
  return false;
}

// Reads a file or standard input: UTF-16 (with a byte order mark, or told
// by its zero bytes) as UTF-8, UTF-32 and UTF-16 with a broken last unit
// refused (`refusal`); the format by --format, else by the file's
// name, else by its first line (standard input is read as vCard).
void ReadFile(const ImportRequest& o, InputCards& input, std::string& refusal) {
  InputStream stream;
  if (o.input != "-") {
    stream.file.open(o.input, std::ios::binary);
    if (!stream.file) ThrowErrno("open", o.input);
    stream.source = &stream.file;
  }
  InputText& text = stream.text.emplace(*stream.source->rdbuf());
  const InputText::Encoding e = text.encoding();
  if (e == InputText::Encoding::kUtf32Le || e == InputText::Encoding::kUtf32Be) {
    refusal = std::string(InputText::Name(e)) +
              " text (by its byte order mark), which is not read; save it as UTF-8 or UTF-16";
    return;
  }
  stream.in = &stream.text_in.emplace(&text);
  input.format = o.format != Format::Unset ? o.format : FormatOfName(o.input);
  if (input.format == Format::Unset && o.input != "-") input.format = SniffFormat(text.Head(256));
  if (input.format == Format::Unset) input.format = Format::Vcard;
  if (input.format == Format::Vcard)
    ReadVcards(*stream.in, input);
  else
    ReadCsv(stream, input);
  if (stream.in->bad()) throw IoError(err::kDeviceIo, input.name + ": read error");
  if (text.broken_at()) {
    refusal = std::string(InputText::Name(text.encoding())) + " text cut short: its last unit, at byte " +
              std::to_string(*text.broken_at()) + ", is broken (a byte alone, or half a surrogate pair)";
    return;
  }
  if (text.without_mark())
    input.notes.insert(input.notes.begin(), std::string("read as ") + InputText::Name(text.encoding()) +
                                                ", told by its zero bytes (it has no byte order mark)");
}

// Why the cards read cannot be imported, or "".
std::string InputRefusal(const InputCards& input) {
  if (!input.error.empty()) return input.error;
  if (input.too_many)
    return "more than " + std::to_string(kMaxInputCards) + " cards; the program loads at most " +
           std::to_string(CardLoadLimit());
  if (input.cards.empty()) return "no cards found";
  if (std::all_of(input.cards.begin(), input.cards.end(), [](const ImportedCard& c) { return c.HoldsNothing(); }))
    return std::string(input.format == Format::Csv ? "no row" : "no card") + " gives a field of the card a value" +
           (input.unknown_columns.empty() ? "" : "; columns not understood: " + NameList(input.unknown_columns));
  return "";
}

// The cards of the input, or nullopt when it gives none to take (reported,
// with "nothing `verb`"). Throws IoError where the input cannot be read.
std::optional<InputCards> ReadInput(const ImportRequest& o, Report& report, const char* verb) {
  InputCards input;
  input.name = InputName(o);
  std::string refusal;
  if (IsFolderInput(o))
    ReadFolder(o.input, input);
  else
    ReadFile(o, input, refusal);
  for (std::string& note : input.notes) note = input.name + ": " + note;
  if (refusal.empty()) refusal = InputRefusal(input);
  if (refusal.empty()) return input;
  report.Error(input.name + ": " + refusal + "; nothing " + verb);
  return std::nullopt;
}

// The card file, locked for the whole import as the program locks it, and
// its cards as the import found them.
class CardFileSide {
 public:
  explicit CardFileSide(const std::string& dir) : folder_(dir), file_(folder_, true) {}

  // Locks and loads the card file; a dry run only reads it. False when it is
  // refused (reported).
  bool Open(const ImportRequest& o, Report& report);

  const Folder& folder() const { return folder_; }
  CardFile& file() { return file_; }
  CardTable& table() { return *table_; }
  const OpenedDeck& deck() const { return deck_; }
  const std::vector<CardRecord>& existing() const { return existing_; }
  const std::vector<std::string>& uids() const { return uids_; }  // the identities of `existing`
  const std::vector<std::string>& notes() const { return notes_; }
  long Have() const { return static_cast<long>(existing_.size()); }

 private:
  Folder folder_;
  CardFile file_;
  std::optional<CardTable> table_;
  OpenedDeck deck_;
  std::vector<CardRecord> existing_;
  std::vector<std::string> uids_;
  std::vector<std::string> notes_;
};

bool CardFileSide::Open(const ImportRequest& o, Report& report) {
  size_t partial = 0;
  try {
    // Everything that would make a save of the card file or of its counter
    // fail, before anything is written (a dry run tells the same).
    CheckCardFiles(folder_);
    if (!o.dry_run) deck_ = OpenDeck(file_, folder_);
  } catch (const CardFileInUse&) {
    report.Error(CardFilePath(o.dir) + ": " + kCardFileInUse + "; nothing imported");
    return false;
  } catch (const IoError& e) {
    // A folder that allows no change.
    report.Error(std::string(e.what()) + "; nothing imported");
    return false;
  }
  const int count = deck_.count;
  if (o.dry_run) {
    if (HasCardFile(folder_)) existing_ = ReadCardFile(o.dir, partial);
    if (Have() <= CardLoadLimit())
      for (const CardIdentity& id : IdentifyRecords(folder_, existing_).ids) uids_.push_back(id.uid);
  } else {
    partial = deck_.partial;
    if (count <= CardLoadLimit()) {
      table_ = AllocateCards(CardLoadLimit());
      file_.LoadCards(*table_, count);
      notes_ = file_.TakeIdentityNotes();
      for (int n = 1; n <= count; ++n) {
        existing_.push_back((*table_)(n));
        uids_.push_back(file_.IdentityOf(n)->uid);
      }
    } else {
      existing_.resize(static_cast<size_t>(count));
    }
  }
  if (partial) notes_.push_back(PartialNote(o.dir, partial));
  if (IsSeedOnly(existing_)) {
    existing_.clear();
    uids_.clear();
  }
  return true;
}

// --only: the look-up code as the card shows it, as the labels and the
// phone list choose, or the first category before it was cut to the code's
// five characters.
bool Chosen(const ImportedCard& c, const CodeChoice& only) {
  return only.Chooses(c.card) || only.ChoosesName(c.first_category);
}

// A card that is never added nor updates one: it holds nothing, or --only
// does not choose it.
bool LeftOut(const ImportedCard& c, const ImportRequest& o) {
  return c.HoldsNothing() || (o.only && !Chosen(c, *o.only));
}

// --code NAME=CODE: the first category of the card that a mapping names
// gives its look-up code, and the point on how the first category went in
// is dropped.
void MapCodes(std::vector<ImportedCard>& cards, const ImportRequest& o) {
  if (o.codes.empty()) return;
  for (ImportedCard& c : cards)
    for (const std::string& category : c.categories) {
      auto map = std::find_if(o.codes.begin(), o.codes.end(),
                              [&](const auto& m) { return EqualNoCase(TrimSpace(m.first), category); });
      if (map == o.codes.end()) continue;
      c.card.SetText(kCode, Cp437FromUtf8(TrimSpace(map->second)));
      if (!c.code_note.empty()) std::erase(c.notes, c.code_note);
      break;
    }
}

// What the import does: the cards it updates and adds, and what it tells.
struct ImportPlan {
  std::map<long, CardRecord> updated;  // by slot
  std::vector<CardRecord> added;       // after the cards in the file
  std::vector<std::string> added_uids;
  std::vector<CardReport> lines;  // on the cards, in the order of the input
  ImportTally tally;
};

// The cards of the input matched by identity: a card whose UID is that of a
// card in the file updates that card, field by field; a UID given twice in
// the input is taken once. Each has its line in the report ("" for none).
struct IdentityMatches {
  std::vector<bool> matched;  // per card of the input
  std::vector<std::optional<CardReport>> lines;
};

IdentityMatches MatchIdentity(const InputCards& input, const CardFileSide& side, const ImportRequest& o,
                              ImportPlan& plan) {
  ImportTally& t = plan.tally;
  IdentityMatches m;
  m.matched.assign(input.cards.size(), false);
  m.lines.assign(input.cards.size(), std::nullopt);
  std::map<std::string, long> seen;  // UID -> card of the input
  for (size_t i = 0; i < input.cards.size(); ++i) {
    const ImportedCard& c = input.cards[i];
    const long n = static_cast<long>(i + 1);
    if (c.uid.empty() || LeftOut(c, o)) continue;
    auto [first, fresh] = seen.emplace(c.uid, n);
    auto known = std::find(side.uids().begin(), side.uids().end(), c.uid);
    std::optional<CardReport>& line = m.lines[i];
    if (!fresh) {
      ++t.repeated;
      if (o.verbose)
        line = CardReport{
            n,
            nullptr,
            "",
            {},
            CardLine(n, c,
                     "the UID of card " + std::to_string(first->second) + " of " + input.name + " again, skipped")};
    } else if (known != side.uids().end()) {
      const long slot = known - side.uids().begin() + 1;
      const std::vector<std::string> changes = FieldChanges(side.existing()[static_cast<size_t>(slot - 1)], c.card);
      if (changes.empty()) {
        ++t.unchanged;
        if (o.verbose)
          line = CardReport{n,
                            nullptr,
                            "",
                            {},
                            CardLine(n, c,
                                     "the same as card " + std::to_string(slot) + " of " + kCardFileName +
                                         " (the same UID), unchanged")};
      } else {
        plan.updated[slot] = c.card;
        line =
            CardReport{n, &c, "card " + std::to_string(slot) + " of " + kCardFileName + " (the same UID)", changes, ""};
      }
    } else {
      continue;
    }
    m.matched[i] = true;
  }
  return m;
}

// The one card of the file equal to `card` in last name, first name and
// middle initial (a named card only); 0 for none, or for more than one.
long NamesakeOf(const CardRecord& card, const CardFileSide& side) {
  auto name = [](const CardRecord& r) {
    return std::array<std::string_view, 3>{ShownValue(r, kLastName), ShownValue(r, kFirstName),
                                           ShownValue(r, kMiddleInitial)};
  };
  const auto want = name(card);
  if (want[0].empty() && want[1].empty()) return 0;
  if (side.Have() > CardLoadLimit()) return 0;
  long found = 0;
  for (long n = 1; n <= side.Have(); ++n)
    if (name(side.existing()[static_cast<size_t>(n - 1)]) == want) {
      if (found) return 0;
      found = n;
    }
  return found;
}

// `had` updated by a row of an import that named the same person: each
// field the row gives a value takes it; what the row leaves blank (a CSV
// column the file has not, a date not given) keeps the card's value.
CardRecord Updated(const CardRecord& had, const CardRecord& row) {
  CardRecord out = had;
  for (int f = 0; f < kFieldCount; ++f) {
    if (LayoutOf(f).is_integer) {
      if (row.Date(f) != 0) out.SetDate(f, row.Date(f));
    } else if (!ShownValue(row, f).empty()) {
      out.SetText(f, row.Text(f));
    }
  }
  return out;
}

// The plan: the cards matched by identity, then duplicates (see Sameness)
// against the cards in the file and the cards taken before from this input.
// A card that holds nothing is never added.
ImportPlan PlanImport(const InputCards& input, const CardFileSide& side, const ImportRequest& o) {
  ImportPlan plan;
  const IdentityMatches matches = MatchIdentity(input, side, o, plan);
  ImportTally& t = plan.tally;
  std::vector<std::pair<std::string, std::string>> keys;  // key, where
  for (long n = 0; n < side.Have() && side.Have() <= CardLoadLimit(); ++n)
    keys.emplace_back(SamenessOf(side.existing()[static_cast<size_t>(n)]).key,
                      "card " + std::to_string(n + 1) + " of " + std::string(kCardFileName));
  long n = 0;
  auto left_out = [&](long& count, const ImportedCard& c, const std::string& why) {
    ++count;
    if (o.verbose) plan.lines.push_back(CardReport{n, nullptr, "", {}, CardLine(n, c, why)});
  };
  for (const ImportedCard& c : input.cards) {
    ++n;
    if (c.HoldsNothing()) {
      left_out(t.holding_nothing, c, "holds nothing a card keeps, left out");
      continue;
    }
    if (o.only && !Chosen(c, *o.only)) {
      left_out(t.not_chosen, c, "not chosen by --only " + o.only->text());
      continue;
    }
    if (matches.matched[static_cast<size_t>(n - 1)]) {
      const std::optional<CardReport>& line = matches.lines[static_cast<size_t>(n - 1)];
      if (line) plan.lines.push_back(*line);
      continue;
    }
    const Sameness same = SamenessOf(c.card);
    auto found = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == same.key; });
    if (found != keys.end() && !o.keep_duplicates) {
      left_out(t.duplicates, c, "equal in " + std::string(same.what) + " to " + found->second + ", skipped");
      continue;
    }
    // The same name as one card of the file, but not the same card: most
    // likely that person with a number or an address changed.
    if (const long slot = found == keys.end() && !o.keep_duplicates ? NamesakeOf(c.card, side) : 0; slot > 0) {
      const CardRecord& had = side.existing()[static_cast<size_t>(slot - 1)];
      const std::string which = ReportName(slot, had) + " of " + kCardFileName;
      if (!o.update || plan.updated.count(slot)) {
        ++t.maybe_same;
        plan.lines.push_back(CardReport{
            n,
            nullptr,
            "",
            {},
            CardLine(n, c,
                     "maybe the same as " + which +
                         (o.update ? ", which an earlier card updates; not added"
                                   : "; not added (--update updates that card, --keep-duplicates adds this one)"))});
        continue;
      }
      const CardRecord merged = Updated(had, c.card);
      const std::vector<std::string> changes = FieldChanges(had, merged);
      if (changes.empty()) {
        left_out(t.unchanged, c, "the same as " + which + " (the same name), unchanged");
        continue;
      }
      plan.updated[slot] = merged;
      plan.lines.push_back(
          CardReport{n, &c, "card " + std::to_string(slot) + " of " + kCardFileName + " (the same name)", changes, ""});
      continue;
    }
    if (o.first >= 0 && static_cast<long>(plan.added.size()) >= o.first) {
      left_out(t.past_first, c, "left out past --first " + std::to_string(o.first));
      continue;
    }
    keys.emplace_back(same.key, "card " + std::to_string(n) + " of " + input.name);
    plan.added.push_back(c.card);
    plan.added_uids.push_back(c.uid);
    if (c.HasPoints()) plan.lines.push_back(CardReport{n, &c, "", {}, ""});
  }
  return plan;
}

// Why the plan would take the card file past what the program loads, or "".
std::string FitRefusal(const ImportPlan& plan, const CardFileSide& side) {
  const long have = side.Have(), total = have + static_cast<long>(plan.added.size());
  if (total <= CardLoadLimit()) return "";
  const long fit = std::max(0L, CardLoadLimit() - have);
  std::string how = fit == 0 ? "no card would fit"
                             : Cards(static_cast<size_t>(fit)) + " would fit: take the first with --first " +
                                   std::to_string(fit) +
                                   ", or choose cards with --only CODE (their look-up code or first category)";
  return "import refused: " + Cards(plan.added.size()) + " to add to the " + std::to_string(have) + " in " +
         kCardFileName + " make " + std::to_string(total) + ", more than the " + std::to_string(CardLoadLimit()) +
         " the program can load; " + how + "; nothing written";
}

// The card file as it was, kept as DBASE-01.BAK before it changes (the
// next import replaces it); never over anything but a regular file. It comes
// after the checks that can refuse and before the counter and the card file
// are written; a dry run tells the same refusal. Returns the copy's name
// ("" for none), or nullopt when refused (reported).
std::optional<std::string> Backup(CardFileSide& side, const ImportRequest& o, Report& report) {
  if (side.deck().created || !HasCardFile(side.folder())) return "";
  const Folder::Kind kind = side.folder().KindOf(kBackupFileName);
  if (kind != Folder::Kind::kMissing && kind != Folder::Kind::kRegular) {
    report.Error(side.folder().path() + "/" + kBackupFileName +
                 " is not a regular file; the copy of the card file cannot go there; nothing imported");
    return std::nullopt;
  }
  if (o.dry_run) return "";
  try {
    CopyCardFile(side.folder(), kBackupFileName);
  } catch (const IoError& e) {
    report.Error(std::string(e.what()) + "; nothing imported");
    return std::nullopt;
  }
  return kBackupFileName;
}

// Slots after the cards in use, and the deck replaced (ReplaceDeck). Returns
// the status: 0 written; 1 a failure before the replacement, the folder as it
// was; 3 a failure after it (the folder's flush), the cards in.
int Write(const ImportPlan& plan, CardFileSide& side, const ImportRequest& o, Report& report) {
  CardTable& table = side.table();
  for (const auto& [at, card] : plan.updated) {
    CardRecord& in_file = table(static_cast<int>(at));
    const int16_t recno = in_file.RecNo();
    in_file = card;
    in_file.SetRecNo(recno);
  }
  int slot = static_cast<int>(side.Have());
  for (size_t i = 0; i < plan.added.size(); ++i) {
    ++slot;
    table(slot) = plan.added[i];
    table(slot).SetRecNo(static_cast<int16_t>(slot));
    // The card keeps the UID it came with, where it has a usable one.
    const std::string& uid = plan.added_uids[i];
    side.file().SetIdentity(slot, UsableUid(uid) ? uid : NewUid());
  }
  const DeckReplacement done = ReplaceDeck(side.file(), side.folder(), side.deck(), table, slot);
  if (done.outcome == DeckOutcome::kReplacedNotDurable) {
    report.Error(done.error + "; the cards are in " + CardFilePath(o.dir) + ", but they may not survive a power cut");
    return 3;
  }
  if (done.outcome == DeckOutcome::kUnchanged) {
    report.Error(done.error + "; nothing imported");
    return 1;
  }
  return 0;
}

// The summary first; what the file and the cards added lost after it.
void Summarize(const InputCards& input, const CardFileSide& side, ImportPlan& plan, const ImportRequest& o,
               Report& report) {
  ImportTally& t = plan.tally;
  t.input = input.name;
  t.source = input.about;
  t.read = static_cast<long>(input.cards.size());
  t.added = static_cast<long>(plan.added.size());
  t.updated = static_cast<long>(plan.updated.size());
  t.only = o.only ? o.only->text() : "";
  t.first = o.first;
  t.dry_run = o.dry_run;
  t.total = side.Have() + t.added;
  report.Result(SummaryLine(t));
  if (t.added > 0 || t.updated > 0 || o.verbose) {
    for (const std::string& note : input.notes) report.Note(note);
    for (const std::string& note : side.notes()) report.Note(note);
  }
  for (const std::string& line : CardReportLines(plan.lines, o.verbose)) report.Note(line);
}

// The result line reached standard output, or the status says what became
// of the card file: 1 as it was, 3 with the cards in.
int FinishResult(Report& report, const ImportRequest& o, bool written, int status) {
  try {
    report.FinishOutput();
  } catch (const IoError& e) {
    report.Error(std::string(e.what()) + (written ? "; the cards are in " + CardFilePath(o.dir) : ""));
    return written ? 3 : 1;
  }
  return status;
}

}  // namespace

int CardLoadLimit() { return kMaxLoadableCards; }

int Import(const ImportRequest& o, Report& report) {
  std::optional<InputCards> input = ReadInput(o, report, "imported");
  if (!input) return 1;
  MapCodes(input->cards, o);
  CardFileSide side(o.dir);
  if (!side.Open(o, report)) return 1;
  ImportPlan plan = PlanImport(*input, side, o);
  if (const std::string refusal = FitRefusal(plan, side); !refusal.empty()) {
    report.Error(input->name + ": " + refusal);
    RemoveMadeDeck(side.folder(), side.deck());
    return 1;
  }
  const bool changes = !plan.added.empty() || !plan.updated.empty();
  if (changes) {
    const std::optional<std::string> backup = Backup(side, o, report);
    if (!backup) return 1;
    plan.tally.backup = *backup;
  }
  int status = 0;
  bool written = false;
  if (changes && !o.dry_run) {
    status = Write(plan, side, o, report);
    if (status == 1) return 1;
    written = true;
  }
  Summarize(*input, side, plan, o, report);
  return FinishResult(report, o, written, status);
}

std::optional<std::vector<ImportedCard>> ReadImportSource(const ImportRequest& o, Report& report, const char* verb) {
  std::optional<InputCards> input = ReadInput(o, report, verb);
  if (!input) return std::nullopt;
  for (const std::string& note : input->notes) report.Note(note);
  return std::move(input->cards);
}

}  // namespace orvan::transfers
