// The telephone screen through the whole program: T on the card screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "tests/support/harness.h"
#include "tests/support/telephone_rows.h"

namespace orvan::test {
namespace {

constexpr Colour kGrey{0, 7};
// Differs from kGrey in the first value alone. The row sketches compare text, so the stars need
// their own colour checks.
constexpr Colour kStar{16, 7};

// The home number has an area code and the work number has none, which gives the call types
// different input. The blanks around the work number must be gone when it is shown or dialled.
CardRecord Smith() {
  return MakeCard(
      {{kHomePhone, "212-555-0100"}, {kWorkPhone, "  555-0199 "}, {kLastName, "SMITH"}, {kFirstName, "JOHN"}});
}

// A session on the card screen of one card, with `keys` typed after T.
struct TelephoneRun {
  // The start keys and T go in first, so `keys` begins at the number menu. Keys a test adds later
  // follow these, and files or serial failures can still be set up through `s` until Run.
  explicit TelephoneRun(const CardRecord& card, std::string_view keys = "") : s({card}) {
    AddStartKeys(s.con);
    s.con.AddText("T");
    s.con.AddText(keys);
  }
  Session s;
};

// The card screen as the program first paints it, for comparison.
Screen FreshCardScreen(const CardRecord& card) {
  // The same card and start keys as TelephoneRun but no T, so the run stops on the card screen.
  // EXPECT is used because ASSERT cannot return from a function that has a result.
  Session fresh({card});
  AddStartKeys(fresh.con);
  EXPECT_EQ(fresh.Run(), std::nullopt);
  return fresh.screen();
}

// Compares whole cells, colour included. ASSERT leaves this helper at the first difference, so a
// wrong screen gives one message instead of one for each cell; the calling test carries on.
void ExpectSameScreen(const Screen& got, const Screen& want) {
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) ASSERT_EQ(got.At(r, c), want.At(r, c)) << "row " << r << ", column " << c;
}

TEST(TelephoneScreen, OpeningScreenAndNumberMenuRowByRow) {
  TelephoneRun t(Smith());
  ASSERT_EQ(t.s.Run(), std::nullopt);
  const Screen& s = t.s.screen();
  const std::string blank(80, ' ');
  ExpectRows(s, {
                    {1, blank},
                    {2, RowOf({{26, Edge(31)}})},
                    {3, RowOf({{26, "|"}, {30, "ORVAN MODE:   TELEPHONE"}, {56, "|"}})},
                    {4, RowOf({{26, Edge(31)}})},
                    {5, blank},
                    {6, blank},
                    {7, RowOf({{14, Edge(55)}})},
                    {8, Framed({{20, "YOU HAVE REQUESTED A SYSTEM ASSISTED CALL TO"}})},
                    {9, Framed({})},
                    {10, Framed({{37, "JOHN SMITH"}})},  // r = 10: column 37
                    {11, Framed({})},
                    {12, Framed({{17, "H  PLACE A CALL TO THE HOME NUMBER:  212-555-0100"}})},
                    {13, Framed({})},
                    {14, Framed({{17, "W  PLACE A CALL TO THE WORK NUMBER:  555-0199"}})},
                    {15, Framed({})},
                    {16, Framed({{17, "S  INITIAL SETUP OR CHANGE THE CURRENT INFORMATION"}})},
                    {17, Framed({})},
                    {18, Framed({{16, "ESC EXIT THIS MENU AND RETURN TO PHONE BOOK ORVAN "}})},
                    {19, Framed({})},
                    {22, Framed({})},
                    {23, RowOf({{14, Edge(55)}})},
                    {24, blank},
                    {25, blank},
                });
  // Blank cells look alike as text whatever their colour, so the empty top row is checked for
  // colour separately.
  EXPECT_TRUE(ShowsAt(s, 1, 1, std::string(80, ' '), Colour{0, 0}));
  EXPECT_TRUE(ShowsAt(s, 10, 37, "JOHN SMITH", kGrey));
  EXPECT_TRUE(ShowsAt(s, 18, 16, "ESC EXIT THIS MENU AND RETURN TO PHONE BOOK ORVAN ", kGrey));
  EXPECT_EQ(s.At(9, 40).colour, kGrey);  // the box's inside is grey
}

// The name starts at column 42 - r / 2, where r is its length: "JOHN SMITH" has r = 10 and starts
// at 37, " SMITH" has r = 6 and starts at 39. With both names empty r is 0, hence the look at
// column 42.
TEST(TelephoneScreen, NameLineWithEmptyNames) {
  TelephoneRun both_empty(MakeCard({}));
  ASSERT_EQ(both_empty.s.Run(), std::nullopt);
  EXPECT_EQ(Sketch(both_empty.s.screen(), 10), Framed({}));
  EXPECT_EQ(both_empty.s.screen().At(10, 42).colour, kGrey);

  TelephoneRun no_first(MakeCard({{kLastName, "  SMITH"}}));
  ASSERT_EQ(no_first.s.Run(), std::nullopt);
  // The blank between first and last name stays when the first is empty, and it counts towards r;
  // the blanks stored before SMITH do not show.
  EXPECT_EQ(Sketch(no_first.s.screen(), 10), Framed({{39, " SMITH"}}));  // r = 6
}

TEST(TelephoneScreen, CallTypeMenuAfterPickingANumber) {
  for (const char* key : {"H", "h"}) {
    TelephoneRun t(Smith(), key);
    ASSERT_EQ(t.s.Run(), std::nullopt);
    const Screen& s = t.s.screen();
    ExpectRows(s, {
                      {12, Framed({{19, "*"}, {22, "HOME NUMBER WAS SELECTED:  212-555-0100"}})},
                      {13, Framed({})},
                      {14, Framed({{27, "A  PLACE:  LOCAL  CALL"}})},
                      {16, Framed({{27, "B  PLACE:  1 PLUS CALL"}})},
                      {18, Framed({{27, "C  PLACE:  LONG DISTANCE CALL"}})},
                      {20, Framed({{26, "ESC EXIT TELEPHONE MODE"}})},
                  });
    EXPECT_EQ(s.At(12, 19).colour, kStar);
  }
  TelephoneRun w(Smith(), "w");
  ASSERT_EQ(w.s.Run(), std::nullopt);
  EXPECT_EQ(Sketch(w.s.screen(), 12), Framed({{19, "*"}, {22, "WORK NUMBER WAS SELECTED:  555-0199"}}));
}

TEST(TelephoneScreen, PlacingALongDistanceCallShowsTheDisconnectBox) {
  TelephoneRun t(Smith(), "HC");
  ASSERT_EQ(t.s.Run(), std::nullopt);
  const Screen& s = t.s.screen();
  // The star has left row 12, where the call-type menu had it, and a pair now encloses the text on
  // row 14. The inner box ends on row 22, just above the outer frame's bottom edge.
  ExpectRows(s, {
                    {12, Framed({{22, "HOME NUMBER WAS SELECTED:  212-555-0100"}})},
                    {13, Framed({})},
                    {14, Framed({{20, "*"}, {22, "THE CALL PLACED WAS A LONG DISTANCE CALL"}, {63, "*"}})},
                    {15, Framed({})},
                    {16, Framed({{16, Edge(51)}})},
                    {17, Framed({{16, "|"}, {26, "MODEM DISCONNECT INSTRUCTIONS"}, {66, "|"}})},
                    {18, Framed({{16, "|"}, {66, "|"}})},
                    {19, Framed({{16, "|"}, {19, "WHEN MODEM STOPS DIALING YOUR PHONE NUMBER"}, {66, "|"}})},
                    {20, Framed({{16, "|"}, {19, " 1 LIFT RECEIVER OR TURN SPEAKER PHONE ON"}, {66, "|"}})},
                    {21, Framed({{16, "|"}, {19, " 2 PRESS ANY KEY TO DISCONNECT YOUR MODEM"}, {66, "|"}})},
                    {22, Framed({{16, Edge(51)}})},
                    {23, RowOf({{14, Edge(55)}})},
                });
  EXPECT_EQ(s.At(14, 20).colour, kStar);
  EXPECT_EQ(s.At(14, 63).colour, kStar);
  // The line went out and the port stays open until the key.
  EXPECT_EQ(t.s.serial.opened, std::vector<std::string>{"COM1:2400,N,8,1"});
  // This test writes no settings, so the port, speed and ATDT are the ones the program starts
  // with.
  EXPECT_EQ(t.s.serial.sent, "ATDT1(212)555-0100\r");
  EXPECT_EQ(t.s.serial.closes, 0);
}

TEST(TelephoneScreen, ConfirmationLineOfEachCallType) {
  struct Case {
    const char* keys;
    std::string row14;
    const char* sent;
  };
  // Home number 212-555-0100 loses its area code for A, gets "1-" in place of it for B, and
  // becomes 1(212)555-0100 for C. The work number has no area code, and its first three digits
  // fill the brackets. The right-hand star follows the text after one blank: 41 characters from
  // column 21 end at 61, so it stands at 63; the 1 PLUS text is one longer, so 64.
  const Case cases[] = {
      {"HA", Framed({{19, "*"}, {21, "THE CALL THAT YOU PLACED WAS A LOCAL CALL"}, {63, "*"}}), "ATDT555-0100\r"},
      {"hb", Framed({{19, "*"}, {21, "THE CALL THAT YOU PLACED WAS A 1 PLUS CALL"}, {64, "*"}}), "ATDT1-555-0100\r"},
      {"Wc", Framed({{20, "*"}, {22, "THE CALL PLACED WAS A LONG DISTANCE CALL"}, {63, "*"}}), "ATDT1(555)555-0199\r"},
  };
  for (const Case& c : cases) {
    TelephoneRun t(Smith(), c.keys);
    ASSERT_EQ(t.s.Run(), std::nullopt);
    EXPECT_EQ(Sketch(t.s.screen(), 14), c.row14) << c.keys;
    EXPECT_EQ(t.s.serial.sent, c.sent) << c.keys;
  }
}

TEST(TelephoneScreen, TheKeyClosesThePortAndTheCardScreenComesBack) {
  TelephoneRun t(Smith(), "HA ");
  ASSERT_EQ(t.s.Run(), std::nullopt);
  EXPECT_EQ(t.s.serial.closes, 1);
  // Every cell has to match, so any part of the telephone box left behind fails the test.
  ExpectSameScreen(t.s.screen(), FreshCardScreen(Smith()));
}

TEST(TelephoneScreen, EscLeavesFromEitherMenuWithoutACall) {
  // Esc is tried at the number menu, at the call-type menu, and at the call-type menu after a key
  // it does not know.
  for (const char* keys : {"\x1b", "H\x1b", "hx\x1b"}) {
    TelephoneRun t(Smith(), keys);
    ASSERT_EQ(t.s.Run(), std::nullopt);
    EXPECT_TRUE(t.s.serial.opened.empty()) << keys;
    ExpectSameScreen(t.s.screen(), FreshCardScreen(Smith()));
  }
}

TEST(TelephoneScreen, UnknownKeysWarbleAndChangeNothing) {
  TelephoneRun menu(Smith(), "X1");
  // Function and arrow keys are not characters, so they are added as Key values and not as text.
  // X, 1 and F1 make the three warbles.
  menu.s.con.AddKey(Key::Ext(keys::kF1));
  ASSERT_EQ(menu.s.Run(), std::nullopt);
  EXPECT_EQ(menu.s.con.WarbleCount(), 3);
  EXPECT_EQ(Sketch(menu.s.screen(), 12), Framed({{17, "H  PLACE A CALL TO THE HOME NUMBER:  212-555-0100"}}));

  TelephoneRun calltype(Smith(), "HZ");
  calltype.s.con.AddKey(Key::Ext(keys::kDown));
  ASSERT_EQ(calltype.s.Run(), std::nullopt);
  EXPECT_EQ(calltype.s.con.WarbleCount(), 2);
  EXPECT_TRUE(calltype.s.serial.opened.empty());
}

TEST(TelephoneScreen, DialsWithTheFileSettings) {
  TelephoneRun t(Smith(), "HB");
  // Written before Run, and start-up keeps a file that is already there. The fields need no
  // quotes, and the blanks before 9600 do not reach the port string.
  t.s.dir.Write("TEL-OPT.DAT", "2,  9600,ATDP\r\n");
  ASSERT_EQ(t.s.Run(), std::nullopt);
  EXPECT_EQ(t.s.serial.opened, std::vector<std::string>{"COM2:9600,N,8,1"});
  EXPECT_EQ(t.s.serial.sent, "ATDP1-555-0100\r");
}

// A failure that is not a modem error ends the program; this records
// whether the fatal box was shown on the way.
struct BoxWatch {
  // The hook keeps `this`, so the watch must stay alive and in place while the program runs. It
  // also takes over the console's one on_wait. `also` is copied into the hook because its default
  // is a temporary that ends with the constructor call.
  explicit BoxWatch(HeadlessConsole& con, const std::function<void()>& also = {}) : con_(con) {
    con.on_wait = [this, also] {
      if (also) also();
      const Screen& s = con_.screen();
      // The flags are set and not cleared, so a box that a later key wipes off the screen is still
      // known after the run.
      if (s.Text(12, 31, 19) == "UNABLE TO READ FILE") fatal = true;
      if (s.Text(10, 31, 19) == "UNABLE TO MAKE CALL") device = true;
    };
  }
  HeadlessConsole& con_;
  bool fatal = false;
  bool device = false;
};

TEST(TelephoneScreen, AMissingOrShortSettingsFileEndsTheProgram) {
  {
    TelephoneRun t(Smith(), "  ");
    // Two fields where the program needs three.
    t.s.dir.Write("TEL-OPT.DAT", "\"1\",\"2400\"\r\n");
    BoxWatch watch(t.s.con);
    // Status 1 means the program ended by itself; running out of keys would give nullopt.
    EXPECT_EQ(t.s.Run(), 1);
    EXPECT_TRUE(watch.fatal);
  }
  {
    TelephoneRun t(Smith(), "  ");
    // Counts the two blanks passed above and has to change with them. T itself is still unread at
    // the wait in question, hence the + 1 below.
    const size_t keys_after_t = 2;
    BoxWatch watch(t.s.con, [&] {
      // The file is installed at start-up; take it away just before T.
      if (t.s.con.KeysLeft() == keys_after_t + 1 && t.s.dir.Exists("TEL-OPT.DAT"))
        std::remove(t.s.dir.File("TEL-OPT.DAT").c_str());
    });
    EXPECT_EQ(t.s.Run(), 1);
    EXPECT_TRUE(watch.fatal);
    EXPECT_FALSE(t.s.dir.Exists("TEL-OPT.DAT"));  // the set-up could not make it
  }
}

TEST(TelephoneScreen, AModemErrorShowsTheDeviceBoxAndReturnsToTheCardScreen) {
  struct Case {
    int open_error;
    int send_error;
    int closes;
  };
  // A failed open leaves nothing to close, so closes is 0; a failed send happens on an open port,
  // which must be closed once. A 0 in either error column lets that step succeed.
  const Case cases[] = {{68, 0, 0}, {64, 0, 0}, {24, 0, 0}, {0, 57, 1}, {0, 25, 1}};
  for (const Case& c : cases) {
    // The blank after HA answers the device box, so the run ends back on the card screen.
    TelephoneRun t(Smith(), "HA ");
    t.s.serial.fail_open_with = c.open_error;
    t.s.serial.fail_send_with = c.send_error;
    BoxWatch watch(t.s.con);
    ASSERT_EQ(t.s.Run(), std::nullopt);
    EXPECT_TRUE(watch.device);
    EXPECT_FALSE(watch.fatal);
    // A port that was opened is released before the box; none is left open.
    EXPECT_EQ(t.s.serial.closes, c.closes) << c.open_error << "/" << c.send_error;
    ExpectSameScreen(t.s.screen(), FreshCardScreen(Smith()));
  }
}

TEST(TelephoneScreen, ASecondCallAfterAFailedSendOpensThePortAgain) {
  TelephoneRun t(Smith(), "HA ");
  t.s.serial.fail_send_with = 57;
  t.s.con.on_wait = [&] {
    // Three keys left means T, W and A: the first call has failed and its box has been answered,
    // so just the second send succeeds.
    if (t.s.con.KeysLeft() == 3) t.s.serial.fail_send_with = 0;  // before the second T
  };
  t.s.con.AddText("TWA");
  ASSERT_EQ(t.s.Run(), std::nullopt);
  EXPECT_EQ(t.s.serial.opened.size(), 2u);
  // Nothing of the failed first call is recorded as sent, although its open counts among the two
  // above.
  EXPECT_EQ(t.s.serial.sent, "ATDT555-0199\r");
}

}  // namespace
}  // namespace orvan::test
