/*
 * Runs the card program on a scripted console and checks how browsing moves from card to card and
 * how leaving rewrites the card file. Most tests build a Session over some cards, queue the start
 * keys and then their own, and look at the deck, the screen or the folder after Run. Run gives
 * nullopt when the script runs out while the program still waits for a key, and an exit status
 * when the program has ended.
 */
#include <gtest/gtest.h>

#include "shell/program.h"
#include "tests/support/harness.h"
#include "ui/paint.h"

namespace orvan::test {
namespace {

using namespace colours;

std::vector<CardRecord> Numbered(int n) {
  std::vector<CardRecord> cards;
  for (int i = 1; i <= n; ++i) cards.push_back(MakeCard({{kLastName, "CARD" + std::to_string(i)}}));
  return cards;
}

// PgUp adds ten and PgDn takes ten away; a result outside the deck is wrapped once by the number
// of cards, then held at the nearer end. From 12 of 12, PgUp gives 22, then 10; from 3 of 5, PgDn
// gives -7, then -2, so card 1. An empty deck stays at 1.
TEST(Browse, RangeSteps) {
  struct Case {
    int cards;
    int from;
    uint8_t scan;
    int to;
  } cases[] = {
      {25, 1, keys::kUp, 25},  {25, 25, keys::kDown, 1}, {25, 20, keys::kPgUp, 5},  {25, 3, keys::kPgDn, 18},
      {25, 7, keys::kEnd, 25}, {25, 7, keys::kHome, 1},  {12, 12, keys::kPgUp, 10}, {12, 5, keys::kPgDn, 7},
      {5, 3, keys::kPgDn, 1},  {5, 3, keys::kPgUp, 5},  // 13, then 8: out of range, ends on the last card
      {5, 1, keys::kPgUp, 5},  {0, 1, keys::kUp, 1},     {0, 1, keys::kDown, 1},    {0, 1, keys::kPgUp, 1},
      {0, 1, keys::kPgDn, 1},  {0, 1, keys::kEnd, 1},    {0, 1, keys::kHome, 1},    {1, 1, keys::kDown, 1},
  };
  for (const Case& c : cases) {
    Session s(Numbered(c.cards));
    AddStartKeys(s.con);
    // walk to the starting card with Down from card 1
    for (int i = 1; i < c.from; ++i) s.con.AddKey(Key::Ext(keys::kDown));
    s.con.AddKey(Key::Ext(c.scan));
    ASSERT_EQ(s.Run(), std::nullopt);
    EXPECT_EQ(s.program().deck.CurrentCard(), c.to) << c.cards << " cards, from " << c.from << " scan " << int(c.scan);
    if (c.cards > 0) {
      std::string name = "CARD" + std::to_string(c.to);
      EXPECT_TRUE(ShowsAt(s.screen(), 10, 13, name));
    }
  }
}

TEST(Browse, EveryMoveEndsInRange) {
  for (int n = 0; n <= 12; ++n)
    for (int cur = 1; cur <= std::max(n, 1); ++cur)
      for (int step : {-10, -1, 1, 10}) {
        int r = BringIntoRange(cur + step, n);
        EXPECT_GE(r, 1);
        // With no cards the upper limit is still 1, so 1 is the one result accepted.
        EXPECT_LE(r, std::max(n, 1)) << n << " " << cur << " " << step;
      }
}

TEST(Browse, UnknownKeysWarbleAndKeepTheCard) {
  Session s(Numbered(3));
  AddStartKeys(s.con);
  // Starts from card 2, so that a refused key that went back to card 1 would show.
  s.con.AddKey(Key::Ext(keys::kDown));
  const Key refused[] = {Key::Char('Q'),       Key::Char('z'),       Key::Char('7'),        Key::Char(13),
                         Key::Char(9),         Key::Char(8),         Key::Ext(keys::kLeft), Key::Ext(keys::kRight),
                         Key::Ext(keys::kIns), Key::Ext(keys::kDel), Key::Ext(keys::kF1)};
  for (Key k : refused) s.con.AddKey(k);
  ASSERT_EQ(s.Run(), std::nullopt);
  EXPECT_EQ(s.con.WarbleCount(), static_cast<int>(std::size(refused)));
  EXPECT_EQ(s.program().deck.CurrentCard(), 2);
}

TEST(Browse, RowOneIsClearedAtEveryKey) {
  Session s(Numbered(3));
  AddStartKeys(s.con);
  ASSERT_EQ(s.Run(), std::nullopt);
  // A notice left by a command stays until the next key.
  Session t(Numbered(3));
  AddStartKeys(t.con);
  t.con.AddKey(Key::Ext(keys::kDown));
  // The hook runs before a key is taken: with one key left the Down is still to come, so it finds
  // the notice on the screen.
  t.con.on_wait = [&] {
    if (t.con.KeysLeft() == 1) t.con.screen().PrintAt(1, 20, "NOTICE", kBright);
  };
  ASSERT_EQ(t.Run(), std::nullopt);
  EXPECT_TRUE(ShowsAt(t.screen(), 1, 1, std::string(80, ' '), kBright));
}

TEST(Exit, RewritesTheCardFileInMemoryOrder) {
  auto cards = Numbered(4);
  Session s(cards);
  s.dir.Write("R-Z-FILE.TMP", "stale");
  AddStartKeys(s.con);
  s.con.AddText("\x1b ");
  ASSERT_EQ(s.Run(), 0);
  std::string bytes = s.dir.Read("DBASE-01.REC");
  ASSERT_EQ(bytes.size(), 4 * kRecordSize);
  auto records = RecordsOf(bytes);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(records[static_cast<size_t>(i)].Text(kLastName), cards[static_cast<size_t>(i)].Text(kLastName));
    EXPECT_EQ(records[static_cast<size_t>(i)].RecNo(), i + 1);
  }
  EXPECT_FALSE(s.dir.Exists("R-Z-FILE.TMP"));
  EXPECT_TRUE(s.screen().Cursor().visible);
}

TEST(Exit, WithNoCardsTheCardFileIsEmpty) {
  Session s;
  AddStartKeys(s.con);
  s.con.AddText("\x1b ");
  ASSERT_EQ(s.Run(), 0);
  EXPECT_EQ(s.dir.Read("DBASE-01.REC"), "");
}

TEST(Exit, AFailedRewriteLeavesTheOldFile) {
  auto cards = Numbered(3);
  for (SysOp op : {SysOp::Write, SysOp::Fsync, SysOp::Rename}) {
    Session s(cards);
    std::string before = s.dir.Read("DBASE-01.REC");
    AddStartKeys(s.con);
    s.con.AddText("\x1b");
    s.con.AddText(" ");  // a key at the error box
    s.con.AddText(" ");  // a key at the farewell screen
    // Set once the Session has its files, and limited by name so that writes to other files go
    // through. For the rename, either the temporary or the final name counts.
    SetFaultHook([op](SysOp o, const std::string& name) {
      bool temp = name == "R-Z-FILE.TMP" || (op == SysOp::Rename && name == "DBASE-01.REC");
      return (o == op && temp) ? InjectedFault{op == SysOp::Fsync ? EIO : ENOSPC, -1} : InjectedFault{};
    });
    auto status = s.Run();
    // Cleared before the next round, whose Session writes its own files.
    SetFaultHook(nullptr);
    EXPECT_EQ(status, 1) << "a failed rewrite is not an orderly end";
    EXPECT_EQ(s.dir.Read("DBASE-01.REC"), before) << static_cast<int>(op);
    EXPECT_FALSE(s.dir.Exists("R-Z-FILE.TMP")) << static_cast<int>(op);
  }
}

}  // namespace
}  // namespace orvan::test
