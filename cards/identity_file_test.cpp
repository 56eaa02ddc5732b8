#include "cards/identity_file.h"

#include <gtest/gtest.h>

#include <utility>

#include "cards/card_file.h"
#include "cards/testing/card_fixtures.h"
#include "cards/testing/card_folder.h"
#include "cards/testing/identity_entries.h"
#include "files/io_error.h"
#include "tests/support/temp_dir.h"

namespace orvan {
namespace {

using test::CardFileBytes;
using test::Entry;
using test::MakeCard;
using test::TempDir;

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

// Found when first needed, the identities are those of the records as the
// card file holds them, whatever the table in memory has become meanwhile;
// until then the side file is neither written nor needed.
TEST(IdentityFile, FoundWhenNeededFromTheCardFileAsLoaded) {
  TempDir dir;
  dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "ADAMS"}}), MakeCard({{kLastName, "BAKER"}}),
                                           MakeCard({{kLastName, "CLARK"}})}));
  Folder folder(dir.path());
  {
    CardFile file(folder);
    const int count = file.OpenCardFile();
    CardTable cards = AllocateCards(count);
    file.LoadCards(cards, count, CardFile::Identities::kWhenNeeded);
    EXPECT_FALSE(dir.Exists("DBASE-01.UID")) << "nothing written at the load";
    file.FindIdentities();
    EXPECT_TRUE(dir.Exists("DBASE-01.UID")) << "new UIDs go to disk once found";
  }
  const auto before = test::IdentitiesByLastName(dir);
  ASSERT_EQ(before.size(), 3u);

  // An edit and a sort before anything asked for an identity: the edited
  // card, written, keeps its UID; the exit rewrite keeps every one.
  CardFile file(folder);
  const int count = file.OpenCardFile();
  CardTable cards = AllocateCards(count);
  file.LoadCards(cards, count, CardFile::Identities::kWhenNeeded);
  std::swap(cards(1), cards(3));  // CLARK, BAKER, ADAMS
  cards(2).SetText(kLastName, "BROWN");
  file.WriteCard(cards, 2);
  auto after = test::IdentitiesByLastName(dir);
  EXPECT_EQ(after["BROWN"].uid, before.at("BAKER").uid);
  file.SaveAllCards(cards, count);
  after = test::IdentitiesByLastName(dir);
  EXPECT_EQ(after["CLARK"].uid, before.at("CLARK").uid);
  EXPECT_EQ(after["BROWN"].uid, before.at("BAKER").uid);
  EXPECT_EQ(after["ADAMS"].uid, before.at("ADAMS").uid);
}

// A card file of nothing but the seed record of an empty one: its start
// writes no side file; the seed's UID reaches it with the card's first
// write.
TEST(IdentityFile, TheSeedRecordAloneGetsItsUidOnDiskWithItsFirstWrite) {
  TempDir dir;
  CardRecord seed;
  seed.SetRecNo(1);
  dir.Write("DBASE-01.REC", CardFileBytes({seed}));
  Folder folder(dir.path());
  CardFile file(folder);
  const int count = file.OpenCardFile();
  CardTable cards = AllocateCards(count);
  file.LoadCards(cards, count, CardFile::Identities::kWhenNeeded);
  file.FindIdentities();
  EXPECT_FALSE(dir.Exists("DBASE-01.UID"));
  ASSERT_NE(file.IdentityOf(1), nullptr);
  const std::string uid = file.IdentityOf(1)->uid;
  EXPECT_TRUE(file.TakeIdentityNotes().empty());
  cards(1).SetText(kLastName, "ADAMS");
  file.WriteCard(cards, 1);
  EXPECT_EQ(test::IdentitiesByLastName(dir)["ADAMS"].uid, uid);
}

}  // namespace
}  // namespace orvan
