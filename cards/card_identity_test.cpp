#include "cards/card_identity.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "cards/card_file.h"
#include "cards/identity_file.h"
#include "cards/testing/card_fixtures.h"
#include "files/io_error.h"
#include "tests/support/temp_dir.h"

namespace orvan {
namespace {

using test::CardFileBytes;
using test::MakeCard;
using test::TempDir;

IdentityEntry Entry(int64_t record, const std::string& uid, uint64_t hash, std::optional<uint64_t> prev = {}) {
  return {record, {uid, "20240131T120000Z", hash}, prev};
}

TEST(CardIdentity, NewUidsAreRandomVersionFourUuids) {
  const std::regex form("urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string uid = NewUid();
    EXPECT_TRUE(std::regex_match(uid, form)) << uid;
    seen.insert(uid);
  }
  EXPECT_EQ(seen.size(), 200u);
  EXPECT_EQ(RevTime(0), "19700101T000000Z");
  EXPECT_EQ(RevTime(1706702400), "20240131T120000Z");
}

TEST(CardIdentity, TheHashIsOfTheContentsAloneNotTheRecordNumber) {
  CardRecord a = MakeCard({{kLastName, "ADAMS"}});
  CardRecord b = a;
  b.SetRecNo(42);
  EXPECT_EQ(ContentHash(a), ContentHash(b));
  b.SetDate(kBirthYear, 1);
  EXPECT_NE(ContentHash(a), ContentHash(b));
}

// Which entry each record takes: by place and hash first, then the hash a
// write in flight replaced, then by hash anywhere.
TEST(CardIdentity, RecordsFindTheirEntries) {
  struct Case {
    const char* what;
    std::vector<uint64_t> records;
    std::vector<IdentityEntry> entries;
    std::vector<int> want;
  } cases[] = {
      {"in place", {10, 20, 30}, {Entry(1, "a", 10), Entry(2, "b", 20), Entry(3, "c", 30)}, {0, 1, 2}},
      {"rewritten in another order, side file not",
       {30, 10},
       {Entry(1, "a", 10), Entry(2, "b", 20), Entry(3, "c", 30)},
       {2, 0}},
      {"an edit killed before its record was written", {10, 20}, {Entry(1, "a", 10), Entry(2, "b", 21, 20)}, {0, 1}},
      {"an edit killed after its record was written", {10, 21}, {Entry(1, "a", 10), Entry(2, "b", 21, 20)}, {0, 1}},
      {"an edit of a card that moved", {21, 10}, {Entry(1, "a", 10), Entry(2, "b", 21, 20)}, {1, 0}},
      {"equal cards each take one entry, their own place first",
       {7, 7, 7},
       {Entry(3, "c", 7), Entry(1, "a", 7)},
       {1, -1, 0}},
      {"contents no entry knows", {99}, {Entry(1, "a", 10)}, {-1}},
      {"an exact hash beats an old one elsewhere", {20, 20}, {Entry(1, "a", 21, 20), Entry(2, "b", 20)}, {0, 1}},
      {"no entries", {1, 2}, {}, {-1, -1}},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchIdentities(c.records, c.entries), c.want) << c.what;
}

TEST(IdentityFile, ReadsBackWhatItWritesAndLeavesOutDamagedLines) {
  std::vector<IdentityEntry> entries = {Entry(1, "urn:uuid:0b1c3c5e-8d4f-4c8e-9d7e-1f2a3b4c5d6e", 0x0123456789abcdef),
                                        Entry(7, "a UID with blanks inside", 0xfedcba9876543210, 0x11)};
  const std::string text = FormatIdentityFile(entries);
  EXPECT_EQ(text.substr(0, 25), "ORVAN CARD IDENTITIES 1\r\n");
  EXPECT_NE(text.find("\r\n1 0123456789abcdef - 20240131T120000Z urn:uuid:0b1c3c5e"), std::string::npos);
  std::vector<std::string> notes;
  std::vector<IdentityEntry> back = ParseIdentityFile(text, notes);
  EXPECT_TRUE(notes.empty());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].record, 7);
  EXPECT_EQ(back[1].identity.uid, "a UID with blanks inside");
  EXPECT_EQ(back[1].identity.hash, 0xfedcba9876543210u);
  EXPECT_EQ(back[1].prev, 0x11u);

  struct Case {
    const char* line;
  } damaged[] = {
      {"0 0123456789abcdef - 20240131T120000Z u"},     {"x 0123456789abcdef - 20240131T120000Z u"},
      {"1 0123456789abcdeg - 20240131T120000Z u"},     {"1 0123456789abcdef 12 20240131T120000Z u"},
      {"1 0123456789abcdef - 2024-01-31T12:00:00Z u"}, {"1 0123456789abcdef - 20240131T120000Z "},
      {"1 0000000000000000 - 20240131T120000Z u"},     {"1 0123456789abcdef -"},
  };
  for (const Case& c : damaged) {
    notes.clear();
    back = ParseIdentityFile(
        "ORVAN CARD IDENTITIES 1\r\n" + std::string(c.line) + "\r\n2 0123456789abcdef - 20240131T120000Z good\r\n",
        notes);
    ASSERT_EQ(back.size(), 1u) << c.line;
    EXPECT_EQ(back[0].identity.uid, "good");
    EXPECT_EQ(notes, std::vector<std::string>{"line 2 is damaged; left out"}) << c.line;
  }
  notes.clear();
  EXPECT_TRUE(ParseIdentityFile("something else\r\n1 0123456789abcdef - 20240131T120000Z u\r\n", notes).empty());
  EXPECT_EQ(notes.size(), 1u);
  notes.clear();
  back = ParseIdentityFile(
      "ORVAN CARD IDENTITIES 1\n1 0123456789abcdef - 20240131T120000Z u\n2 0123456789abcdee - 20240131T120000Z u\n",
      notes);
  EXPECT_EQ(back.size(), 1u) << "a repeated UID is left out";
  EXPECT_EQ(notes.size(), 1u);
}

// Loads the card file of `dir` as the program does; the identities by slot.
std::vector<std::string> LoadUids(const TempDir& dir, std::vector<std::string>* notes = nullptr) {
  Folder folder(dir.path());
  CardFile file(folder);
  const int count = file.OpenCardFile();
  CardTable cards = AllocateCards(count);
  file.LoadCards(cards, count);
  std::vector<std::string> uids;
  for (int n = 1; n <= count; ++n) uids.push_back(file.IdentityOf(n)->uid);
  if (notes) *notes = file.TakeIdentityNotes();
  return uids;
}

TEST(IdentityFile, AMissingStaleOrDamagedSideFileGivesNewUids) {
  TempDir dir;
  dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "ADAMS"}}), MakeCard({{kLastName, "BAKER"}})}));
  std::vector<std::string> notes;
  const std::vector<std::string> first = LoadUids(dir, &notes);
  EXPECT_TRUE(notes.empty()) << "no side file yet: the first identities, nothing to report";
  EXPECT_EQ(first.size(), 2u);
  const std::string side = dir.Read("DBASE-01.UID");

  // Found again, and the file left as it was.
  EXPECT_EQ(LoadUids(dir, &notes), first);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(dir.Read("DBASE-01.UID"), side);

  // The card file replaced behind the program's back by one with a card the
  // side file does not know: that card alone is new.
  dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "CLARK"}}), MakeCard({{kLastName, "ADAMS"}})}));
  std::vector<std::string> again = LoadUids(dir, &notes);
  EXPECT_EQ(again[1], first[0]);
  EXPECT_NE(again[0], first[0]);
  EXPECT_NE(again[0], first[1]);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].rfind("DBASE-01.UID: card 1 (CLARK) is not in it; it has the new UID urn:uuid:", 0), 0u)
      << notes[0];

  // Garbage, a folder, or a link in its place: the start goes on, every
  // card gets a UID.
  dir.Write("DBASE-01.UID", std::string("\x00\xff garbage\n", 11));
  EXPECT_EQ(LoadUids(dir, &notes).size(), 2u);
  EXPECT_FALSE(notes.empty());
  EXPECT_EQ(LoadUids(dir, &notes).size(), 2u);
  EXPECT_TRUE(notes.empty()) << "the damaged file was replaced by a good one";
}

TEST(IdentityFile, ASideFileThatCannotBeWrittenNeverStopsTheCardFile) {
  TempDir dir;
  dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "ADAMS"}})}));
  ASSERT_EQ(::mkdir(dir.File("DBASE-01.UID").c_str(), 0755), 0);
  std::vector<std::string> notes;
  EXPECT_EQ(LoadUids(dir, &notes).size(), 1u);
  ASSERT_FALSE(notes.empty());
  EXPECT_NE(notes.back().find("the card identities were not saved"), std::string::npos) << notes.back();

  // Strict (orvan-cards): a failure like any of the card file.
  Folder folder(dir.path());
  CardFile strict(folder, true);
  const int count = strict.OpenCardFile();
  CardTable cards = AllocateCards(count);
  EXPECT_THROW(strict.LoadCards(cards, count), IoError);
}

}  // namespace
}  // namespace orvan
