// The set-up dialogue, reached with S from the telephone screen's number menu.
#include <gtest/gtest.h>

#include "tests/support/harness.h"
#include "tests/support/telephone_rows.h"

namespace orvan::test {
namespace {

// Scripts the keys of a modem set-up and checks the screen, sounds, settings file and serial
// traffic it leaves. The questions come in a fixed order: a port, taken on one key; a speed, ended
// with ENTER; a dial method, taken on one key, after which TEL-OPT.DAT is rewritten. Run() gives
// nullopt when the scripted keys run out at a question, so the length of the key string picks the
// moment a test looks at. In this colour text and background are the same, so a frame drawn in it
// stays in the screen's cells but cannot be seen.
constexpr Colour kGreyOnGrey{7, 7};

// A session at the telephone screen of a card with a short home number and
// no work number, the set-up opened with S and then `keys`.
struct SetupRun {
  // Only queues the keys; the test calls Run() itself, so it can first write a settings file or
  // set on_wait.
  explicit SetupRun(std::string_view keys, std::string_view home = "555") : s({Card(home)}) {
    AddStartKeys(s.con);
    s.con.AddText("TS");
    s.con.AddText(keys);
  }
  static CardRecord Card(std::string_view home) {
    return MakeCard({{kHomePhone, home}, {kLastName, "SMITH"}, {kFirstName, "JOHN"}});
  }
  Session s;
};

TEST(ModemSetup, PortQuestionRowByRow) {
  SetupRun t("");
  ASSERT_EQ(t.s.Run(), std::nullopt);
  const Screen& s = t.s.screen();
  ExpectRows(s, {
                    {11, Framed({})},
                    {12, Framed({{20, "*"}, {23, "PLEASE ENTER THE FOLLOWING INFORMATION"}, {63, "*"}})},
                    {13, Framed({{23, "        (ESC = EXIT THIS MENU)        "}})},
                    {14, Framed({{16, Edge(51)}})},
                    {15, Framed({{16, "|"}, {31, "USE COM PORT 1 -OR- 2"}, {66, "|"}})},
                    {16, Framed({{16, Edge(51)}})},
                    {17, Framed({{26, Edge(31)}})},
                    {18, Framed({{26, "|"}, {30, "CURRENT SYSTEM SETTINGS"}, {56, "|"}})},
                    {19, Framed({{26, "|"}, {32, "THE COM  PORT:    1"}, {56, "|"}})},
                    {20, Framed({{26, "|"}, {32, "THE BAUD RATE: 2400"}, {56, "|"}})},
                    {21, Framed({{26, "|"}, {32, "THE PHONE SYS: TONE"}, {56, "|"}})},
                    {22, Framed({{26, Edge(31)}})},
                    {23, RowOf({{14, Edge(55)}})},
                });
  EXPECT_EQ(s.At(12, 20).colour, (Colour{16, 7}));
  EXPECT_EQ(s.At(12, 63).colour, (Colour{16, 7}));
}

// The port needs no ENTER: "1" alone brings up the speed question. Its text starts in column 20
// and is 35 characters long, so it ends in column 54, and the cursor waits two blanks further on,
// in column 57.
TEST(ModemSetup, SpeedAndDialMethodQuestions) {
  SetupRun speed("1");
  ASSERT_EQ(speed.s.Run(), std::nullopt);
  EXPECT_EQ(Sketch(speed.s.screen(), 15),
            Framed({{16, "|"}, {20, "BAUD RATE = 1200, 2400, 9600 & ETC:       "}, {66, "|"}}));
  const CursorState c = speed.s.screen().Cursor();
  EXPECT_EQ(c.row, 15);
  EXPECT_EQ(c.col, 57);
  EXPECT_TRUE(c.visible);
  // A run stopped one question earlier gives the count to compare with, so the difference is the
  // speed question's chirp alone.
  SetupRun port("");
  ASSERT_EQ(port.s.Run(), std::nullopt);
  EXPECT_EQ(speed.s.con.ChirpCount(), port.s.con.ChirpCount() + 1);  // the question chirps

  SetupRun dial("2 9600 \r");
  ASSERT_EQ(dial.s.Run(), std::nullopt);
  EXPECT_EQ(Sketch(dial.s.screen(), 15),
            Framed({{16, "|"}, {23, "PHONE SYS:   T = TONE -OR- P = PULSE      "}, {66, "|"}}));
}

TEST(ModemSetup, ACompletedSetUpRewritesTheFileAndTheNextCallUsesIt) {
  // Port 2, a speed with blanks round it, a small p for pulse, then H for the home number. The new
  // settings reach the serial port in the same run: ATDP from the file, 555 from the card.
  SetupRun t("2  9600  \rpHA");
  ASSERT_EQ(t.s.Run(), std::nullopt);
  EXPECT_EQ(t.s.dir.Read("TEL-OPT.DAT"), "\"2\",\"9600\",\"ATDP\"\r\n");
  EXPECT_EQ(t.s.serial.opened, std::vector<std::string>{"COM2:9600,N,8,1"});
  EXPECT_EQ(t.s.serial.sent, "ATDP555\r");
}

TEST(ModemSetup, RowsLeftBehindAfterACompletedSetUp) {
  SetupRun t("1\rT");
  ASSERT_EQ(t.s.Run(), std::nullopt);
  const Screen& s = t.s.screen();
  // The home line (40 characters from column 17) leaves the end of the
  // heading and its right-hand star; row 13 keeps its text; the grey box
  // that wiped rows 14 to 22 keeps its invisible frame.
  ExpectRows(s, {
                    {12, Framed({{17, "H  PLACE A CALL TO THE HOME NUMBER:  555"}, {57, "TION"}, {63, "*"}})},
                    {13, Framed({{23, "        (ESC = EXIT THIS MENU)        "}})},
                    {14, Framed({{16, Edge(51)}, {17, "W  PLACE A CALL TO THE WORK NUMBER:  "}})},
                    {15, Framed({{16, "|"}, {66, "|"}})},
                    {16, Framed({{16, "|"}, {17, "S  INITIAL SETUP OR CHANGE THE CURRENT INFORMATION"}})},
                    {18, Framed({{16, "ESC EXIT THIS MENU AND RETURN TO PHONE BOOK ORVAN "}, {66, "|"}})},
                    {22, Framed({{16, Edge(51)}})},
                });
  EXPECT_EQ(s.At(15, 40).colour, kGreyOnGrey);
  EXPECT_EQ(s.At(22, 16).colour, kGreyOnGrey);
  // ENTER alone stores an empty speed; the 2400 shown before is not kept.
  EXPECT_EQ(t.s.dir.Read("TEL-OPT.DAT"), "\"1\",\"\",\"ATDT\"\r\n");
}

TEST(ModemSetup, EscAtThePortQuestionLeavesTheFileAndGreysTheBox) {
  SetupRun t("\x1b");
  // Written without quotes and in small letters, unlike what the set-up writes, so even a rewrite
  // of the same settings would show.
  t.s.dir.Write("TEL-OPT.DAT", "2,300,atdp\r\n");
  ASSERT_EQ(t.s.Run(), std::nullopt);
  EXPECT_EQ(t.s.dir.Read("TEL-OPT.DAT"), "2,300,atdp\r\n");
  const Screen& s = t.s.screen();
  // After ESC the grey box starts at row 13, one higher than after a completed set-up, and so
  // wipes the ESC hint too. The S line fills columns 17 to 66 and covers the frame's right-hand
  // side on row 16.
  ExpectRows(s, {
                    {12, Framed({{17, "H  PLACE A CALL TO THE HOME NUMBER:  555"}, {57, "TION"}, {63, "*"}})},
                    {13, Framed({{16, Edge(51)}})},
                    {14, Framed({{16, "|"}, {17, "W  PLACE A CALL TO THE WORK NUMBER:  "}, {66, "|"}})},
                    {15, Framed({{16, "|"}, {66, "|"}})},
                    {16, Framed({{16, "|"}, {17, "S  INITIAL SETUP OR CHANGE THE CURRENT INFORMATION"}})},
                    {18, Framed({{16, "ESC EXIT THIS MENU AND RETURN TO PHONE BOOK ORVAN "}, {66, "|"}})},
                    {22, Framed({{16, Edge(51)}})},
                });
  EXPECT_EQ(s.At(13, 40).colour, kGreyOnGrey);
  EXPECT_EQ(s.At(20, 30).colour, kGreyOnGrey);
}

TEST(ModemSetup, ShowsTheSettingsReadFromTheFile) {
  struct Case {
    const char* file;
    const char* port;
    const char* baud;
    const char* method;
  };
  // Only the exact text ATDT shows as TONE: small letters or a blank inside give PULSE. An empty
  // speed stays empty.
  const Case cases[] = {
      {"\"2\",\"9600\",\"ATDP\"\r\n", "THE COM  PORT:    2", "THE BAUD RATE: 9600", "THE PHONE SYS: PULSE"},
      {"1,,atdt\r\n", "THE COM  PORT:    1", "THE BAUD RATE: ", "THE PHONE SYS: PULSE"},
      {"\"1\",\"300\",\"AT DT\"\r\n", "THE COM  PORT:    1", "THE BAUD RATE: 300", "THE PHONE SYS: PULSE"},
      {"1,300,ATDT\r\n", "THE COM  PORT:    1", "THE BAUD RATE: 300", "THE PHONE SYS: TONE"},
  };
  for (const Case& c : cases) {
    SetupRun t("");
    t.s.dir.Write("TEL-OPT.DAT", c.file);
    ASSERT_EQ(t.s.Run(), std::nullopt);
    const Screen& s = t.s.screen();
    // All 24 columns up to the frame are compared, blanks included, so remains of a longer value
    // would fail.
    EXPECT_EQ(s.Text(19, 32, 24), RowOf({{1, c.port}}).substr(0, 24)) << c.file;
    EXPECT_EQ(s.Text(20, 32, 24), RowOf({{1, c.baud}}).substr(0, 24)) << c.file;
    EXPECT_EQ(s.Text(21, 32, 24), RowOf({{1, c.method}}).substr(0, 24)) << c.file;
  }
}

TEST(ModemSetup, TheSpeedIsOneItemTrimmedAndACommaIsRefused) {
  struct Case {
    const char* keys;
    const char* file;
  };
  // The first key is the port, so "124,00" is port 1 and the speed "24,00". The comma makes that
  // two items; it is refused and the speed is asked for again, which is when 2400 is taken. Quotes
  // round a speed are dropped.
  const Case cases[] = {
      {"1   1200   \rt", "\"1\",\"1200\",\"ATDT\"\r\n"},
      {"1\"2400\"\rT", "\"1\",\"2400\",\"ATDT\"\r\n"},
      {"2\rP", "\"2\",\"\",\"ATDP\"\r\n"},
      {"124,00\r2400\rT", "\"1\",\"2400\",\"ATDT\"\r\n"},
  };
  for (const Case& c : cases) {
    SetupRun t(c.keys);
    ASSERT_EQ(t.s.Run(), std::nullopt);
    EXPECT_EQ(t.s.dir.Read("TEL-OPT.DAT"), c.file) << c.keys;
  }
  // The new answer is typed at the left edge of the row below the message, not back in the box.
  SetupRun redo("124,00\r");
  ASSERT_EQ(redo.s.Run(), std::nullopt);
  EXPECT_TRUE(ShowsAt(redo.s.screen(), 16, 1, "Redo from start"));
  EXPECT_EQ(redo.s.screen().Cursor().row, 17);
  EXPECT_EQ(redo.s.screen().Cursor().col, 1);
}

TEST(ModemSetup, WrongKeysWarbleAndEscOnlyCountsAtThePortQuestion) {
  SetupRun t("x3\x1b");
  ASSERT_EQ(t.s.Run(), std::nullopt);
  EXPECT_EQ(t.s.con.WarbleCount(), 2);  // x and 3; ESC then left the set-up

  SetupRun dial("1\r\x1bq");
  ASSERT_EQ(dial.s.Run(), std::nullopt);
  EXPECT_EQ(dial.s.con.WarbleCount(), 2);  // ESC and q at the dial method question
  // substr counts from 0, so 22 is screen column 23, where the question starts.
  EXPECT_EQ(Sketch(dial.s.screen(), 15).substr(22, 10), "PHONE SYS:");
  EXPECT_EQ(dial.s.dir.Read("TEL-OPT.DAT"), "\"1\",\"2400\",\"ATDT\"\r\n");  // not yet written
}

TEST(ModemSetup, AFailureToWriteTheFileEndsTheProgram) {
  // Once 1 and ENTER are taken, three keys are left: T and two blanks. The hook below waits for
  // that count.
  SetupRun t("1\rT  ");
  bool fatal_box = false;
  // The fault is set from inside the run because start-up writes too and must succeed. The box is
  // looked for at each wait, while the program is still running.
  t.s.con.on_wait = [&] {
    if (t.s.con.KeysLeft() == 3)  // at the dial method question, after start-up's writes
      SetFaultHook([](SysOp op, const std::string& name) {
        return op == SysOp::Write && name.rfind("TEL-OPT.DAT", 0) == 0 ? InjectedFault{EIO} : InjectedFault{};
      });
    if (t.s.screen().Text(12, 31, 19) == "UNABLE TO READ FILE") fatal_box = true;
  };
  EXPECT_EQ(t.s.Run(), 1);
  // The hook is not part of the session, so it is removed here before other tests write files.
  SetFaultHook(nullptr);
  EXPECT_TRUE(fatal_box);
}

}  // namespace
}  // namespace orvan::test
