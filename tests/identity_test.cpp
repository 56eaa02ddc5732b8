// Each card keeps its UID through everything a run does to the card file,
// and the side file says so after each single write as well as after the
// exit rewrite.
#include <gtest/gtest.h>

#include "cards/identity_file.h"
#include "tests/support/harness.h"

namespace orvan::test {
namespace {

const Key kEnd = Key::Ext(keys::kEnd);

TEST(CardIdentities, StayWithTheCardThroughEditSortDeleteAddExitAndRestart) {
  Session s({MakeCard({{kLastName, "CLARK"}}), MakeCard({{kLastName, "ADAMS"}}), MakeCard({{kLastName, "BAKER"}})});
  GiveIdentities(s.dir);
  const auto before = IdentitiesByLastName(s.dir);
  ASSERT_EQ(before.size(), 3u);

  AddStartKeys(s.con);
  s.con.AddText("E5550101\r");  // CLARK's home phone
  ASSERT_EQ(s.Run(), std::nullopt);
  // Written at once, card and side file alike.
  auto after_edit = IdentitiesByLastName(s.dir);
  EXPECT_EQ(after_edit["CLARK"].uid, before.at("CLARK").uid);
  EXPECT_NE(after_edit["CLARK"].hash, before.at("CLARK").hash);

  Session run2;
  run2.dir.Write("DBASE-01.REC", s.dir.Read("DBASE-01.REC"));
  run2.dir.Write("DBASE-01.UID", s.dir.Read("DBASE-01.UID"));
  AddStartKeys(run2.con);
  run2.con.AddText("S\t\t\r");  // sort by last name: ADAMS, BAKER, CLARK
  run2.con.AddKey(kEnd);
  run2.con.AddText("Dy");  // CLARK goes
  AddCardKeys(run2.con, "DAVIS");
  run2.con.AddText("\x1b ");
  ASSERT_EQ(run2.Run(), 0);
  auto after = IdentitiesByLastName(run2.dir);
  ASSERT_EQ(after.size(), 3u) << run2.dir.Read("DBASE-01.UID");
  EXPECT_EQ(after["ADAMS"].uid, before.at("ADAMS").uid);
  EXPECT_EQ(after["BAKER"].uid, before.at("BAKER").uid);
  EXPECT_EQ(after["BAKER"].rev, before.at("BAKER").rev) << "an unchanged card keeps its time of change";
  EXPECT_FALSE(after.count("CLARK"));
  for (const auto& [name, id] : before) EXPECT_NE(after["DAVIS"].uid, id.uid) << "a new card has a UID of its own";
  // After an orderly end the side file names the cards in their order (and
  // the deleted one, which the old card file held, after them).
  std::vector<std::string> parse_notes;
  const auto entries = ParseIdentityFile(run2.dir.Read("DBASE-01.UID"), parse_notes);
  ASSERT_EQ(entries.size(), 4u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(entries[i].record, static_cast<int64_t>(i + 1));
  EXPECT_EQ(entries[3].identity.uid, before.at("CLARK").uid);
  std::vector<std::string> notes = run2.program().file.TakeIdentityNotes();
  EXPECT_TRUE(notes.empty()) << notes.front();

  // A run that changes nothing keeps every identity as it was (and the
  // deleted card's leaves the side file).
  const std::string side = run2.dir.Read("DBASE-01.UID");
  Session run3;
  run3.dir.Write("DBASE-01.REC", run2.dir.Read("DBASE-01.REC"));
  run3.dir.Write("DBASE-01.UID", side);
  AddStartKeys(run3.con);
  run3.con.AddText("\x1b ");
  ASSERT_EQ(run3.Run(), 0);
  EXPECT_EQ(IdentitiesByLastName(run3.dir), after);
  EXPECT_EQ(ParseIdentityFile(run3.dir.Read("DBASE-01.UID"), parse_notes).size(), 3u);
}

// The first frame comes before anything about identities; the identities
// are on disk before the first key is read.
TEST(CardIdentities, AreFoundAfterTheFirstFrameAndBeforeTheFirstKey) {
  Session s({MakeCard({{kLastName, "ADAMS"}}), MakeCard({{kLastName, "BAKER"}})});
  std::vector<bool> side_file_at_wait;
  s.con.on_wait = [&] { side_file_at_wait.push_back(s.dir.Exists("DBASE-01.UID")); };
  AddStartKeys(s.con);
  ASSERT_EQ(s.Run(), std::nullopt);
  ASSERT_GE(side_file_at_wait.size(), 2u);
  EXPECT_FALSE(side_file_at_wait[0]) << "written before the first frame";
  EXPECT_TRUE(side_file_at_wait[1]) << "not written before the first key";
  EXPECT_EQ(IdentitiesByLastName(s.dir).size(), 2u);
}

}  // namespace
}  // namespace orvan::test
