/*
 * Plays scripted keys through whole sessions and checks what the edit, add and delete commands
 * leave in the deck, the files and on the screen. Each test builds a Session, queues the start
 * keys and then the command keys, hooks in checks to be made midway, and calls Run before it
 * compares results. Deck slots and file records are numbered apart: a delete shifts slots but
 * leaves DBASE-01.REC alone, edits and adds write by record number, and the rewrite at exit keeps
 * just the cards in use. Run gives nullopt when the keys run out first, or the exit status.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "text/text_format.h"
#include "ui/paint.h"

namespace orvan::test {
namespace {

using namespace colours;

constexpr Key kTab = Key::Char(9), kEnter = Key::Char(13), kEsc = Key::Char(27);

CardRecord Named(std::string_view last) { return MakeCard({{kLastName, last}}); }

// These become records 1, 2 and 3 in this order, so a name tells which record a card came from
// after the deck has shifted.
std::vector<CardRecord> ThreeCards() { return {Named("ADAMS"), Named("BAKER"), Named("CLARK")}; }

// The last names of the records of DBASE-01.REC, in file order.
std::vector<std::string> NamesOnDisk(Session& s) {
  std::vector<std::string> out;
  // Fields are padded with blanks to their full width, hence the trim. The names are copied into
  // out because the records live only as long as the loop.
  for (const CardRecord& r : RecordsOf(s.dir.Read("DBASE-01.REC"))) out.emplace_back(TrimRight(r.Text(kLastName)));
  return out;
}

// The slot is a position in the deck counted from 1, not a record number. It may lie past
// CardCount, which lets a test look at a deleted card that is still parked there.
std::string LastName(Session& s, int slot) {
  return std::string(TrimRight(s.program().deck.Card(slot).Text(kLastName)));
}

// Keys that type a last name into a card being edited and end it.
void TypeLastName(HeadlessConsole& con, std::string_view name) {
  // Editing starts in the home phone field, and two tabs reach the last name. Text queued before
  // this call therefore lands in the home phone.
  con.AddKey(kTab);
  con.AddKey(kTab);
  con.AddText(name);
  con.AddKey(kEnter);
}

// Runs `check` at the wait that comes when `keys_left` keys remain.
void AtKeysLeft(HeadlessConsole& con, size_t keys_left, const std::function<void()>& check) {
  // The earlier hook is kept and run first, so several checks can be stacked on one console.
  // Whatever the checks capture by reference must live until Run returns.
  auto previous = con.on_wait;
  con.on_wait = [&con, keys_left, check, previous] {
    if (previous) previous();
    // The count covers every key still queued, including those meant for later screens, so adding
    // a key to a script shifts these numbers. If no wait comes at exactly this count the check is
    // silently skipped, which is why some tests set a flag inside it.
    if (con.KeysLeft() == keys_left) check();
  };
}

TEST(EditCommand, WritesTheCardToItsOwnRecordAfterADeletionMovedIt) {
  Session s(ThreeCards());
  AddStartKeys(s.con);
  s.con.AddText("Dy");  // ADAMS goes; BAKER moves down to slot 1
  s.con.AddText("E");
  TypeLastName(s.con, "BAKERY");
  EXPECT_EQ(s.Run(), std::nullopt);
  EXPECT_EQ(LastName(s, 1), "BAKERY");
  // ADAMS stays on disk because a delete does not rewrite the card file. Had the edit written by
  // slot, BAKERY would have replaced ADAMS in record 1.
  EXPECT_EQ(NamesOnDisk(s), (std::vector<std::string>{"ADAMS", "BAKERY", "CLARK"}));
  EXPECT_EQ(RecordsOf(s.dir.Read("DBASE-01.REC"))[1].RecNo(), 2);
}

TEST(EditCommand, ShowsItsTitleAndNeverTouchesTheCount) {
  Session s(ThreeCards());
  AddStartKeys(s.con);
  s.con.AddText("e");
  s.con.AddKey(kEnter);
  int chirps_before = -1;
  // Two keys left is the wait before the "e", so chirps made during start-up are not counted
  // against the edit.
  AtKeysLeft(s.con, 2, [&] { chirps_before = s.con.ChirpCount(); });
  bool checked = false;
  // One key left is the wait inside the editor, with just Enter still to come.
  AtKeysLeft(s.con, 1, [&] {
    checked = true;
    EXPECT_TRUE(ShowsAt(s.screen(), 1, 27, "ORVAN MODE:  EDITING A CARD", kBright));
    EXPECT_TRUE(ShowsAt(s.screen(), 3, 10, "TAB KEY  =  NEXT FIELD"));
  });
  EXPECT_EQ(s.Run(), std::nullopt);
  EXPECT_TRUE(checked);
  EXPECT_EQ(s.con.ChirpCount(), chirps_before + 1);
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 3 \r\n");
  // The count is still in reverse here, while adds and deletes leave it bright: an edit does not
  // redraw it.
  EXPECT_TRUE(ShowsAt(s.screen(), 24, 9, "    3", kReverse));
  EXPECT_TRUE(ShowsAt(s.screen(), 3, 3, "TO SELECT A CARD:"));
  EXPECT_EQ(s.screen().RowText(1), std::string(80, ' '));
}

TEST(EditCommand, WithNoCardInUseIsRefused) {
  Session s({Named("ADAMS")});
  AddStartKeys(s.con);
  s.con.AddText("DyE");
  // The delete empties the deck but not the file, so the expected bytes still hold ADAMS. A
  // refused edit must not write the parked card back.
  const std::string before = CardFileBytes({Named("ADAMS")});
  EXPECT_EQ(s.Run(), std::nullopt);
  EXPECT_EQ(s.con.WarbleCount(), 2);  // the question, then the refused E
  EXPECT_EQ(s.program().deck.CardCount(), 0);
  EXPECT_EQ(s.dir.Read("DBASE-01.REC"), before);
}

TEST(AddCommand, AppendsEditsWritesAndCountsTheNewCard) {
  Session s({Named("ADAMS"), Named("BAKER")});
  AddStartKeys(s.con);
  s.con.AddText("a");
  s.con.AddText("111");
  TypeLastName(s.con, "NEWMAN");
  // After the "a" there remain 3 digits, 2 tabs, 6 letters and Enter, which makes 12. The new card
  // is thus already counted and current before its first character is typed.
  AtKeysLeft(s.con, 12, [&] {
    EXPECT_TRUE(ShowsAt(s.screen(), 1, 27, "ORVAN MODE:  ADD A NEW CARD", kBright));
    EXPECT_EQ(s.program().deck.CardCount(), 3);
    EXPECT_EQ(s.program().deck.CurrentCard(), 3);
  });
  EXPECT_EQ(s.Run(), std::nullopt);
  const Program& p = s.program();
  EXPECT_EQ(p.deck.CardCount(), 3);
  EXPECT_EQ(p.deck.CurrentCard(), 3);
  EXPECT_EQ(NamesOnDisk(s), (std::vector<std::string>{"ADAMS", "BAKER", "NEWMAN"}));
  CardRecord added = RecordsOf(s.dir.Read("DBASE-01.REC"))[2];
  EXPECT_EQ(added.RecNo(), 3);
  // The phone field is 12 wide: the three digits typed and nine blanks.
  EXPECT_EQ(added.Text(kHomePhone), "111         ");
  EXPECT_EQ(added.Text(kWorkPhone), std::string(12, ' '));
  EXPECT_EQ(added.Date(kBirthMonth), 0);
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 3 \r\n");
  EXPECT_TRUE(ShowsAt(s.screen(), 24, 9, "    3", kBright));
  EXPECT_TRUE(ShowsAt(s.screen(), 10, 13, "NEWMAN"));  // the browse loop shows it
  EXPECT_FALSE(s.screen().Cursor().visible);
}

TEST(AddCommand, EnterAtOnceKeepsABlankCard) {
  Session s({Named("ADAMS")});
  AddStartKeys(s.con);
  s.con.AddText("A");
  s.con.AddKey(kEnter);
  EXPECT_EQ(s.Run(), std::nullopt);
  std::vector<CardRecord> recs = RecordsOf(s.dir.Read("DBASE-01.REC"));
  ASSERT_EQ(recs.size(), 2u);
  // The expected record is a blank card that differs only in its number, so the comparison covers
  // every field and not just the name.
  CardRecord blank = CardRecord::Blank();
  blank.SetRecNo(2);
  EXPECT_EQ(recs[1], blank);
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 2 \r\n");
}

TEST(AddCommand, AfterADeletionOverwritesNoRecordOfACardInUse) {
  const std::vector<CardRecord> cards = ThreeCards();
  Session s(cards);
  AddStartKeys(s.con);
  s.con.AddKey(Key::Ext(keys::kDown));
  s.con.AddText("DY");  // BAKER goes; CLARK (record 3) moves to slot 2
  s.con.AddText("A");
  TypeLastName(s.con, "NEWMAN");
  s.con.AddText("A");
  TypeLastName(s.con, "NEWER");
  // ESC and the space for the farewell screen end the program properly, which brings on the
  // rewrite that the last check needs.
  s.con.AddKey(kEsc);
  s.con.AddText(" ");
  std::string disk;
  std::vector<int16_t> recnos;
  // Two keys left is the wait before ESC. The card file must be read here, since the exit rewrite
  // drops the deleted record and would hide where the new cards were written.
  AtKeysLeft(s.con, 2, [&] {
    disk = s.dir.Read("DBASE-01.REC");
    recnos = {s.program().deck.Card(3).RecNo(), s.program().deck.Card(4).RecNo()};
    EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 4 \r\n");
  });
  EXPECT_EQ(s.Run(), 0);
  // Records 1 to 3 are untouched; the new cards lie past the old end.
  EXPECT_EQ(disk.substr(0, 3 * kRecordSize), CardFileBytes(cards));
  std::vector<std::string> names;
  for (const CardRecord& r : RecordsOf(disk)) names.emplace_back(TrimRight(r.Text(kLastName)));
  EXPECT_EQ(names, (std::vector<std::string>{"ADAMS", "BAKER", "CLARK", "NEWMAN", "NEWER"}));
  // Slots 3 and 4 hold records 4 and 5. A number taken from the slot would have given NEWMAN
  // record 3 and overwritten CLARK.
  EXPECT_EQ(recnos, (std::vector<int16_t>{4, 5}));
  // The exit rewrite then keeps exactly the cards in use, in order.
  EXPECT_EQ(NamesOnDisk(s), (std::vector<std::string>{"ADAMS", "CLARK", "NEWMAN", "NEWER"}));
}

TEST(AddCommand, AfterDeletingTheOnlyCardGoesPastItsRecord) {
  Session s({Named("ADAMS")});
  AddStartKeys(s.con);
  s.con.AddText("DyA");
  TypeLastName(s.con, "NEWMAN");
  EXPECT_EQ(s.Run(), std::nullopt);
  // With no card in use the new one still gets record 2, not the record of the deleted ADAMS. The
  // count goes from 1 to 0 and back to 1.
  EXPECT_EQ(NamesOnDisk(s), (std::vector<std::string>{"ADAMS", "NEWMAN"}));
  EXPECT_EQ(s.program().deck.CardCount(), 1);
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 1 \r\n");
}

TEST(AddCommand, TheSeedOfAnEmptyFileTakesTheFirstCard) {
  Session s;
  AddStartKeys(s.con);
  s.con.AddText("A");
  TypeLastName(s.con, "FIRST");
  EXPECT_EQ(s.Run(), std::nullopt);
  // The file holds one record and not two: the first add fills the seed record instead of going
  // behind it.
  EXPECT_EQ(NamesOnDisk(s), (std::vector<std::string>{"FIRST"}));
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 1 \r\n");
}

TEST(AddCommand, WithEverySlotInUseIsRefusedAndChangesNothing) {
  Session s;  // an empty file: 100 slots
  AddStartKeys(s.con);
  // Each round adds one blank card, as Enter ends the edit at once. The rounds use up all 100
  // slots, and the "A" after them is the one to be refused.
  for (int i = 0; i < 100; ++i) {
    s.con.AddText("A");
    s.con.AddKey(kEnter);
  }
  s.con.AddText("A");
  std::string disk_before;
  int warbles_before = -1;
  // The last wait before the refused "A". The file and the warbles are noted here so that the
  // comparisons below measure that single key.
  AtKeysLeft(s.con, 1, [&] {
    disk_before = s.dir.Read("DBASE-01.REC");
    warbles_before = s.con.WarbleCount();
  });
  EXPECT_EQ(s.Run(), std::nullopt);
  const Program& p = s.program();
  EXPECT_EQ(p.deck.CardCount(), 100);
  EXPECT_EQ(p.deck.CurrentCard(), 100);
  EXPECT_EQ(s.con.WarbleCount(), warbles_before + 1);
  EXPECT_EQ(disk_before.size(), 100 * kRecordSize);
  EXPECT_EQ(s.dir.Read("DBASE-01.REC"), disk_before);
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 100 \r\n");
  EXPECT_TRUE(ShowsAt(s.screen(), 1, 19, "THE CARD FILE IS FULL - NO CARD CAN BE ADDED", kBright));
  EXPECT_TRUE(ShowsAt(s.screen(), 1, 17, "*", kBlink));
}

TEST(AddCommand, At126CardsIsRefusedSoTheFileStillLoads) {
  // 126 cards leave 100 free slots, but a file of 127 would not load again.
  std::vector<CardRecord> cards;
  for (int i = 1; i <= 126; ++i) cards.push_back(Named("CARD" + std::to_string(i)));
  Session s(cards);
  AddStartKeys(s.con);
  s.con.AddText("A");
  // Read before Run, so the later comparison shows that neither the start-up nor the refused add
  // changed a byte.
  const std::string disk_before = s.dir.Read("DBASE-01.REC");
  EXPECT_EQ(s.Run(), std::nullopt);
  EXPECT_EQ(s.program().deck.CardCount(), 126);
  EXPECT_EQ(s.con.WarbleCount(), 1);
  EXPECT_TRUE(ShowsAt(s.screen(), 1, 19, "THE CARD FILE IS FULL - NO CARD CAN BE ADDED", kBright));
  EXPECT_EQ(s.dir.Read("DBASE-01.REC"), disk_before);
  EXPECT_EQ(s.dir.Read("DBASE-01.REC").size(), 126 * kRecordSize);
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 126 \r\n");

  Session again;  // the card file as the refused add left it, started anew
  again.dir.Write("DBASE-01.REC", s.dir.Read("DBASE-01.REC"));
  AddStartKeys(again.con);
  // No command keys are queued, so nullopt means that the start-up got through to the card screen
  // and was waiting for a key.
  EXPECT_EQ(again.Run(), std::nullopt);
  EXPECT_EQ(again.program().deck.CardCount(), 126);
}

TEST(DeleteCommand, AsksAndIgnoresEveryKeyButYAndN) {
  Session s({Named("ADAMS"), Named("BAKER")});
  AddStartKeys(s.con);
  s.con.AddText("d");
  s.con.AddText("x");
  s.con.AddKey(kEsc);
  s.con.AddKey(Key::Ext(keys::kUp));
  s.con.AddText("n");
  bool asked = false;
  // Four keys left is the wait right after the "d", with x, ESC, the up arrow and n still to come.
  AtKeysLeft(s.con, 4, [&] {
    asked = true;
    const Screen& sc = s.screen();
    EXPECT_TRUE(ShowsAt(sc, 3, 8, "ARE YOU SURE THAT YOU WANT TO DELETE THIS CARD?   Y = YES"));
    EXPECT_TRUE(ShowsAt(sc, 3, 6, "*", kBlink));
    EXPECT_TRUE(ShowsAt(sc, 3, 75, "*", kBlink));
    EXPECT_TRUE(ShowsAt(sc, 3, 60, "=", kBright));
    EXPECT_TRUE(ShowsAt(sc, 3, 70, "=", kBright));
    EXPECT_TRUE(ShowsAt(sc, 1, 27, "ORVAN MODE: DELETING A CARD", kBright));
  });
  // The ESC was swallowed by the question. Taken as a command it would have started the exit.
  EXPECT_EQ(s.Run(), std::nullopt);
  EXPECT_TRUE(asked);
  EXPECT_EQ(s.con.WarbleCount(), 1);  // the question only; ignored keys are silent
  EXPECT_EQ(s.con.BeepCount(), 0);
  EXPECT_EQ(s.program().deck.CardCount(), 2);
  EXPECT_EQ(LastName(s, 1), "ADAMS");
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 2 \r\n");
  EXPECT_EQ(s.screen().RowText(1), std::string(80, ' '));
  EXPECT_TRUE(ShowsAt(s.screen(), 3, 3, "TO SELECT A CARD:"));
}

TEST(DeleteCommand, LowerCaseYDeletesAndMovesTheRestDown) {
  Session s(ThreeCards());
  AddStartKeys(s.con);
  s.con.AddText("dy");
  EXPECT_EQ(s.Run(), std::nullopt);
  const Program& p = s.program();
  EXPECT_EQ(p.deck.CardCount(), 2);
  EXPECT_EQ(p.deck.CurrentCard(), 1);
  EXPECT_EQ(LastName(s, 1), "BAKER");
  EXPECT_EQ(LastName(s, 2), "CLARK");
  EXPECT_EQ(LastName(s, 3), "ADAMS");  // parked past the cards in use
  // The card keeps record number 2 in slot 1. Later edits depend on this to find its place in the
  // file, which has not moved.
  EXPECT_EQ(s.program().deck.Card(1).RecNo(), 2);
  EXPECT_EQ(NamesOnDisk(s), (std::vector<std::string>{"ADAMS", "BAKER", "CLARK"}));
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 2 \r\n");
  EXPECT_TRUE(ShowsAt(s.screen(), 1, 21, "THE PREVIOUS CARD HAS JUST BEEN DELETED", kBright));
  EXPECT_TRUE(ShowsAt(s.screen(), 1, 19, "*", kBlink));
  EXPECT_TRUE(ShowsAt(s.screen(), 1, 61, "*", kBlink));
  EXPECT_TRUE(ShowsAt(s.screen(), 24, 9, "    2", kBright));
  EXPECT_TRUE(ShowsAt(s.screen(), 10, 13, "BAKER"));
}

TEST(DeleteCommand, TheLastCardLeavesTheFirstOnScreen) {
  Session s(ThreeCards());
  AddStartKeys(s.con);
  s.con.AddKey(Key::Ext(keys::kEnd));
  s.con.AddText("DY");
  EXPECT_EQ(s.Run(), std::nullopt);
  const Program& p = s.program();
  EXPECT_EQ(p.deck.CardCount(), 2);
  // No card follows the deleted slot 3, so the current card goes back to slot 1, not to the new
  // last slot 2.
  EXPECT_EQ(p.deck.CurrentCard(), 1);
  EXPECT_EQ(LastName(s, 1), "ADAMS");
  EXPECT_EQ(LastName(s, 2), "BAKER");
  EXPECT_EQ(LastName(s, 3), "CLARK");
  EXPECT_TRUE(ShowsAt(s.screen(), 10, 13, "ADAMS"));
}

TEST(DeleteCommand, TheOnlyCardLeavesNoneAndDWarblesThen) {
  Session s({Named("ADAMS")});
  AddStartKeys(s.con);
  s.con.AddText("DY");
  s.con.AddText("D");
  EXPECT_EQ(s.Run(), std::nullopt);
  const Program& p = s.program();
  EXPECT_EQ(p.deck.CardCount(), 0);
  // The current slot stays 1 even with a count of 0, so it alone does not tell that a card is in
  // use; commands have to look at the count.
  EXPECT_EQ(p.deck.CurrentCard(), 1);
  EXPECT_EQ(LastName(s, 1), "ADAMS");  // slot 1 still holds it
  EXPECT_EQ(s.con.WarbleCount(), 2);   // the question, then the D with no card
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 0 \r\n");
  EXPECT_TRUE(ShowsAt(s.screen(), 24, 9, "    0", kBright));
  EXPECT_TRUE(ShowsAt(s.screen(), 3, 3, "TO SELECT A CARD:"));  // no question was asked
}

TEST(DeleteCommand, OfEveryCardLeavesAnEmptyFileAtTheEnd) {
  Session s(ThreeCards());
  AddStartKeys(s.con);
  s.con.AddText("dydydy");
  s.con.AddKey(kEsc);
  s.con.AddText(" ");
  EXPECT_EQ(s.Run(), 0);
  // The exit rewrite writes no records at all, while up to then the file still held the three
  // deleted ones.
  EXPECT_EQ(s.dir.Read("DBASE-01.REC"), "");
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 0 \r\n");
}

TEST(CountUpdate, FollowsTheFileNotCardCountAndStopsAtZero) {
  Session s({Named("ADAMS"), Named("BAKER")});
  AddStartKeys(s.con);
  s.con.AddText("A");
  s.con.AddKey(kEnter);
  s.con.AddText("DY");
  // Written before the "A" is read. The add must then read 15 from the file and store 16, although
  // the deck goes from 2 cards to 3.
  AtKeysLeft(s.con, 4, [&] { s.dir.Write("FILE-NUM.DAT", " 15 \r\n"); });
  std::string after_add;
  std::string shown_after_add;
  AtKeysLeft(s.con, 2, [&] {
    after_add = s.dir.Read("FILE-NUM.DAT");
    shown_after_add = s.screen().Text(24, 9, 5);
    EXPECT_TRUE(ShowsAt(s.screen(), 24, 9, "   16", kBright));
    // With 0 in the file the coming delete has nothing to take off and must leave 0, not -1. The
    // deck itself goes from 3 back to 2.
    s.dir.Write("FILE-NUM.DAT", " 0 \r\n");
  });
  EXPECT_EQ(s.Run(), std::nullopt);
  EXPECT_EQ(after_add, " 16 \r\n");
  EXPECT_EQ(shown_after_add, "   16");
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 0 \r\n");
  EXPECT_TRUE(ShowsAt(s.screen(), 24, 9, "    0", kBright));
  EXPECT_EQ(s.program().deck.CardCount(), 2);
}

// A failure while writing the card: a device error shows its box and the
// command goes on with its next step; any other ends the program.
class CardWriteFault : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFaultHook([this](SysOp op, const std::string& name) {
      InjectedFault f;
      // Only writes to the card file fail, and only while armed. All other operations, the count
      // file's among them, get the default answer, so the tests can see whether the count update
      // still ran.
      if (armed && op == SysOp::Write && name.find("DBASE-01.REC") != std::string::npos) f.errnum = errnum;
      return f;
    });
  }
  // The hook holds a pointer to this fixture and must be removed before the fixture is destroyed.
  void TearDown() override { SetFaultHook(nullptr); }
  // Set from a check during the run, so that the start-up works undisturbed and the fault hits the
  // command's own write.
  bool armed = false;
  int errnum = 0;
};

TEST_F(CardWriteFault, DeviceErrorResumesWithTheCountUpdate) {
  errnum = EIO;
  Session s({Named("ADAMS")});
  AddStartKeys(s.con);
  s.con.AddText("A");
  s.con.AddKey(kEnter);
  s.con.AddText(" ");  // the key for the error box
  // Two keys left is the wait in the editor before Enter, the key that brings on the write.
  AtKeysLeft(s.con, 2, [&] { armed = true; });
  EXPECT_EQ(s.Run(), std::nullopt);
  EXPECT_EQ(s.program().deck.CardCount(), 2);
  // The new card is in the deck and in the count but not on disk, as its write failed and was not
  // made up for.
  EXPECT_EQ(NamesOnDisk(s), (std::vector<std::string>{"ADAMS"}));
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 2 \r\n");
}

TEST_F(CardWriteFault, OtherErrorsEndTheProgram) {
  errnum = ENOSPC;
  Session s({Named("ADAMS")});
  AddStartKeys(s.con);
  s.con.AddText("E");
  s.con.AddKey(kEnter);
  s.con.AddText("  ");  // the error box, the farewell screen
  AtKeysLeft(s.con, 3, [&] { armed = true; });
  // The fault comes at the write after Enter, and the two spaces then answer the error box and the
  // farewell screen. The status is 1, where a normal exit gives 0.
  EXPECT_EQ(s.Run(), 1);
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 1 \r\n");
}

}  // namespace
}  // namespace orvan::test
