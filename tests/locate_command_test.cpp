#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace orvan::test {
namespace {

const Key kTab = Key::Char(keys::kTab);
const Key kEnter = Key::Char(keys::kEnter);
const Key kEsc = Key::Char(keys::kEsc);

std::vector<CardRecord> Names(std::initializer_list<std::string_view> last_names) {
  std::vector<CardRecord> out;
  for (std::string_view n : last_names) out.push_back(MakeCard({{kLastName, n}}));
  return out;
}

// A run that reaches the card screen, moves `down` cards on and then takes
// `keys` (text, with \t for TAB and \r for ENTER); it stops at the next
// key the browse loop waits for.
struct LocateRun {
  Session s;
  LocateRun(const std::vector<CardRecord>& cards, int down, std::string_view keys) : s(cards) {
    AddStartKeys(s.con);
    for (int i = 0; i < down; ++i) s.con.AddKey(Key::Ext(keys::kDown));
    s.con.AddText(keys);
    // Keep only the sounds of the keys given here.
    const size_t mine = keys.size();
    s.con.on_wait = [this, mine] {
      if (s.con.KeysLeft() == mine) s.con.ClearSounds();
    };
    EXPECT_FALSE(s.Run());
  }
  int current() { return s.program().deck.CurrentCard(); }
};

const std::string kBlankRow(80, ' ');

TEST(Locate, AllBlankCriteriaMoveOneCardOn) {
  const auto cards = Names({"ABEL", "BOHR", "CARR"});
  const struct {
    int down;
    int found;
  } cases[] = {{0, 2}, {1, 3}, {2, 1}};  // from the last card to card 1
  for (const auto& c : cases) {
    LocateRun r(cards, c.down, "L\t\r");
    EXPECT_EQ(r.current(), c.found) << "from card " << c.down + 1;
    EXPECT_TRUE(ShowsAt(r.s.screen(), 1, 1, kBlankRow));
    EXPECT_EQ(r.s.con.sounds().size(), 1u);  // the chirp alone
    EXPECT_EQ(r.s.con.ChirpCount(), 1);
  }
}

TEST(Locate, TheOnlyMatchBeingTheCurrentCardIsFoundLastQuietly) {
  LocateRun r(Names({"ABEL", "BOHR", "CARR"}), 1, "L\tbohr\r");
  EXPECT_EQ(r.current(), 2);
  EXPECT_TRUE(ShowsAt(r.s.screen(), 1, 1, kBlankRow));
  EXPECT_EQ(r.s.con.BeepCount(), 0);
  EXPECT_EQ(r.s.con.WarbleCount(), 0);
}

TEST(Locate, RepeatedCommandsCycleThroughTheMatches) {
  const auto cards = Names({"SMITH", "JONES", "Smith", "BROWN", "smith"});
  // The first command types the criterion; later ones confirm it with ENTER.
  std::string keys = "L\tsmith\r";
  for (int expected : {3, 5, 1, 3}) {
    LocateRun r(cards, 0, keys);
    EXPECT_EQ(r.current(), expected) << keys;
    keys += "L\t\r";
  }
}

TEST(Locate, CaseDoesNotMatterButALeadingBlankDoes) {
  const auto cards = Names({"JONES", "Smith", "SMITH"});
  const struct {
    const char* keys;
    int found;
  } cases[] = {
      {"L\tsmith\r", 2}, {"L\tsmith\rL\t\r", 3}, {"L\t smith\r", 1},  // a miss: the current card stays
  };
  for (const auto& c : cases) {
    LocateRun r(cards, 0, c.keys);
    EXPECT_EQ(r.current(), c.found) << c.keys;
  }
}

TEST(Locate, AnEighteenCharacterNameIsStoredAsSixteen) {
  LocateRun r(Names({"ABEL", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOQ"}), 0, "L\tABCDEFGHIJKLMNOPQR\r");
  EXPECT_EQ(r.current(), 2);
  EXPECT_EQ(r.s.program().search.SearchCriteria.Text(kLastName), "ABCDEFGHIJKLMNOP");
}

std::vector<CardRecord> Coded() {
  return {MakeCard({{kLastName, "ABEL"}, {kCode, "K1"}}), MakeCard({{kLastName, "BOHR"}, {kCode, "K2"}}),
          MakeCard({{kLastName, "CARR"}, {kCode, "K3"}})};
}

// TAB from the last name through the six fields before the code.
const std::string kToCode = "\t\t\t\t\t\t";

TEST(Locate, CriteriaOfAnEarlierCommandAreUsedThoughNotShown) {
  {
    LocateRun r(Coded(), 0, "L\t" + kToCode + "k3\r" + "L\t\r");
    EXPECT_EQ(r.current(), 3);  // only K3 matches, even from card 3 itself
  }
  {
    // The second form, waiting for its first key, shows no criteria.
    LocateRun r(Coded(), 0, "L\t" + kToCode + "k3\rL");
    const Screen& sc = r.s.screen();
    EXPECT_TRUE(ShowsAt(sc, 20, 13, "_____", {15, 0}));
    EXPECT_EQ(r.s.program().search.SearchCriteria.Text(kCode), "k3   ");
  }
}

TEST(Locate, TheFirstKeyOfTheFormIsSwallowed) {
  const auto cards = Names({"ABEL", "JONES", "JJONES"});
  const struct {
    const char* keys;
    int found;
  } cases[] = {
      {"L"
       "J"
       "JONES\r",
       2},  // not JJONES
      {"L"
       "X\r",
       2},  // the X goes; ENTER in the empty last name
  };
  for (const auto& c : cases) {
    LocateRun r(cards, 0, c.keys);
    EXPECT_EQ(r.current(), c.found) << c.keys;
  }
}

TEST(Locate, TheFormGoesRoundAndSwallowsAKeyEachRound) {
  // SMITH typed, TAB through all seven fields, Q swallowed at the top of
  // the second round, then ENTER in the last name that still holds SMITH.
  LocateRun r(Names({"ABEL", "JONES", "SMITH", "QSMITH"}), 0, "L\tSMITH\t" + kToCode + "Q\r");
  EXPECT_EQ(r.current(), 3);
}

TEST(Locate, EscGivesTheFieldBackItsText) {
  Session s(Names({"ABEL", "JONES", "SMITH"}));
  AddStartKeys(s.con);
  s.con.AddText("L\tSMITH\r");
  s.con.AddText("L\t");
  s.con.AddText("JONES");
  s.con.AddKey(kEsc);  // back to SMITH, on to the first name
  s.con.AddKey(kEnter);
  ASSERT_FALSE(s.Run());
  EXPECT_EQ(s.program().deck.CurrentCard(), 3);
  EXPECT_EQ(s.program().search.SearchCriteria.Text(kLastName).substr(0, 6), "SMITH ");
}

TEST(Locate, ShowsTheSearchFormOverTheCard) {
  LocateRun r(Names({"ABEL", "BOHR"}), 0, "L");
  const Screen& sc = r.s.screen();
  EXPECT_TRUE(ShowsAt(sc, 1, 27, "ORVAN MODE: LOCATING A CARD", {15, 0}));
  EXPECT_TRUE(ShowsAt(sc, 3, 7, "*", {31, 0}));
  EXPECT_TRUE(ShowsAt(sc, 3, 74, "*", {31, 0}));
  EXPECT_TRUE(ShowsAt(sc, 3, 9, "USE TAB TO REACH SEARCH FIELD - THEN ENTER EXACT INFO FOR SEARCH", {7, 0}));
  EXPECT_TRUE(ShowsAt(sc, 10, 13, std::string(18, '_'), {15, 0}));  // ABEL is not shown
  EXPECT_TRUE(ShowsAt(sc, 10, 39, std::string(16, '_'), {15, 0}));
  EXPECT_TRUE(ShowsAt(sc, 14, 21, std::string(24, '_'), {15, 0}));
  EXPECT_TRUE(ShowsAt(sc, 14, 54, "__", {15, 0}));
  EXPECT_TRUE(ShowsAt(sc, 18, 21, std::string(24, '_'), {15, 0}));
  EXPECT_TRUE(ShowsAt(sc, 18, 54, "__", {15, 0}));
  EXPECT_TRUE(ShowsAt(sc, 20, 13, "_____", {15, 0}));
  EXPECT_TRUE(ShowsAt(sc, 7, 11, "___-___-____", {7, 0}));  // the other fields: the form's own
  EXPECT_EQ(r.s.con.ChirpCount(), 1);
}

TEST(Locate, AMissKeepsTheCardAndSaysSo) {
  const struct {
    const char* what;
    std::vector<CardRecord> cards;
    int down;
  } cases[] = {
      {"three cards", Names({"ABEL", "BOHR", "CARR"}), 1},
      {"one card", Names({"ABEL"}), 0},
      {"no cards", {}, 0},
  };
  for (const auto& c : cases) {
    LocateRun r(c.cards, c.down, "L\tZZZ\r");
    EXPECT_EQ(r.current(), c.down + 1) << c.what;
    const Screen& sc = r.s.screen();
    EXPECT_TRUE(ShowsAt(sc, 1, 1, std::string(27, ' '))) << c.what;
    EXPECT_TRUE(ShowsAt(sc, 1, 28, "*", {31, 0})) << c.what;
    EXPECT_TRUE(ShowsAt(sc, 1, 29, " ", {31, 0})) << c.what;
    EXPECT_TRUE(ShowsAt(sc, 1, 30, "CAN NOT LOCATE A MATCH", {15, 0})) << c.what;
    EXPECT_TRUE(ShowsAt(sc, 1, 52, " ", {31, 0})) << c.what;
    EXPECT_TRUE(ShowsAt(sc, 1, 53, "*", {31, 0})) << c.what;
    EXPECT_TRUE(ShowsAt(sc, 1, 54, std::string(27, ' '))) << c.what;
    EXPECT_TRUE(ShowsAt(sc, 3, 3, "TO SELECT A CARD:")) << c.what;
    EXPECT_FALSE(sc.Cursor().visible) << c.what;
    // chirp, beep, then the warble
    const auto& snd = r.s.con.sounds();
    ASSERT_EQ(snd.size(), 9u) << c.what;
    EXPECT_EQ(snd[0].hz, 850) << c.what;
    EXPECT_TRUE(snd[1].IsBeep()) << c.what;
    EXPECT_EQ(r.s.con.WarbleCount(), 1) << c.what;
  }
}

TEST(Locate, AMatchShowsTheFoundCard) {
  LocateRun r(Names({"ABEL", "BOHR", "CARR"}), 0, "L\tcarr\r");
  EXPECT_EQ(r.current(), 3);
  const Screen& sc = r.s.screen();
  EXPECT_TRUE(ShowsAt(sc, 10, 13, "CARR              "));
  EXPECT_TRUE(ShowsAt(sc, 20, 13, "     "));  // the underscores of the form are gone
  EXPECT_TRUE(ShowsAt(sc, 3, 3, "TO SELECT A CARD:"));
  EXPECT_FALSE(sc.Cursor().visible);
}

}  // namespace
}  // namespace orvan::test
