/*
 * Drives whole runs of the program from its first screen as far as the card screen, with the keys
 * queued before each run. The queue decides where a run stops: when it is empty at a wait,
 * Session::Run returns nullopt and the test reads the screen as it stands, while a run that ends
 * by itself gives its exit status. The keys go in turn to the splash, the choice, the shareware
 * notice and, after I, the information screen. Files a test needs must be in the folder before
 * Run, since start-up reads them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/harness.h"
#include "text/cp437.h"
#include "ui/paint.h"

namespace orvan::test {
namespace {

using namespace colours;

TEST(StartUp, FirstRunSeedsAnEmptyCardFileAndEscLeavesIt) {
  Session s;
  s.con.AddText(" \x1b ");  // a key at the splash, ESC at the choice, a key at the farewell
  ASSERT_EQ(s.Run(), 0);
  std::string rec = s.dir.Read("DBASE-01.REC");
  ASSERT_EQ(rec.size(), kRecordSize);
  // The record number takes two bytes, low byte first, so 1 is stored as 1, 0. From byte 2 on the
  // seed record must be all zeros.
  EXPECT_EQ(rec[0], 1);
  EXPECT_EQ(rec[1], 0);
  EXPECT_EQ(rec.find_first_not_of('\0', 2), std::string::npos);
  // The count is still 0 although the card file already holds a record; the start below, which
  // reads that record back, writes 1.
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 0 \r\n");
  EXPECT_TRUE(ShowsAt(s.screen(), 1, 1, std::string(80, ' ')));  // the farewell screen cleared
  EXPECT_TRUE(s.screen().Cursor().visible);

  // The next start finds one record and loads it as one empty card.
  Session again;
  // Only the card file is carried into the new folder, so the count of 1 must come from the record
  // and not from an older FILE-NUM.DAT.
  again.dir.Write("DBASE-01.REC", rec);
  AddStartKeys(again.con);
  ASSERT_EQ(again.Run(), std::nullopt);
  EXPECT_EQ(again.program().deck.CardCount(), 1);
  EXPECT_EQ(again.dir.Read("FILE-NUM.DAT"), " 1 \r\n");
}

TEST(StartUp, InstallsMissingSettingsFiles) {
  Session s;
  s.con.AddText(" \x1b ");
  ASSERT_EQ(s.Run(), 0);
  EXPECT_EQ(s.dir.Read("L-MARGIN.DAT"), " 5 \r\n");
  EXPECT_EQ(s.dir.Read("TEL-OPT.DAT"), "\"1\",\"2400\",\"ATDT\"\r\n");

  // A settings file that is already there must survive the start: the margin stays 9 and does not
  // fall back to the 5 written above.
  Session kept;
  kept.dir.Write("L-MARGIN.DAT", " 9 \r\n");
  kept.con.AddText(" \x1b ");
  ASSERT_EQ(kept.Run(), 0);
  EXPECT_EQ(kept.dir.Read("L-MARGIN.DAT"), " 9 \r\n");
}

TEST(StartUp, SplashScreenThenProductPanelAndPrompt) {
  Session s;
  ASSERT_EQ(s.Run(), std::nullopt);  // waiting at the splash
  const Screen& sc = s.screen();
  EXPECT_TRUE(ShowsAt(sc, 6, 32, "  V U D I D O R A  ", kReverse));
  EXPECT_TRUE(ShowsAt(sc, 8, 32, "  P R E S E N T S  ", kReverse));
  EXPECT_TRUE(ShowsAt(sc, 24, 36, "(SPACE BAR)", kNormal));
  EXPECT_TRUE(ShowsAt(sc, 18, 54, "\xFE", kBlink));
  // The bands are centred on column 41, each inset by two columns a side: row 2 covers columns 26
  // to 56, row 3 columns 28 to 54.
  EXPECT_TRUE(ShowsAt(sc, 2, 26, std::string(31, '\xDB')));
  EXPECT_TRUE(ShowsAt(sc, 3, 28, std::string(27, '\xB0')));
  EXPECT_TRUE(ShowsAt(sc, 4, 30, Cp437FromUtf8("╔═════════════════════╗"), kBlack));
  EXPECT_TRUE(ShowsAt(sc, 18, 55, "\xCD\xCD\xCD\xCD\xED\xCD\xCD\xCD\xCD"));
  EXPECT_FALSE(sc.Cursor().visible);

  Session t;
  // No other key is queued, so the run stops at the choice, where the product panel can be read.
  t.con.AddKey(Key::Ext(keys::kF1));  // an extended key ends the wait too
  ASSERT_EQ(t.Run(), std::nullopt);
  const Screen& p = t.screen();
  EXPECT_TRUE(ShowsAt(p, 5, 32, "P H O N E   B O O K", kReverse));
  EXPECT_TRUE(ShowsAt(p, 7, 32, "     O R V A N     ", kReverse));
  EXPECT_TRUE(ShowsAt(p, 9, 32, "    VERSION 1.0    ", kReverse));
  EXPECT_TRUE(ShowsAt(p, 4, 30, std::string(23, '\xDB'), kGreyPanel));
  EXPECT_TRUE(ShowsAt(p, 10, 30, std::string(23, '\xDB'), kGreyPanel));
  EXPECT_TRUE(ShowsAt(p, 24, 22, "(S = START NOW          I = INFORMATION)", kNormal));
  EXPECT_EQ(t.con.ChirpCount(), 1);
}

TEST(StartUp, TheChoice) {
  struct Case {
    std::vector<Key> keys;
    bool card_screen;  // reaches the card screen
    bool information;  // the information screen was shown
    int warbles;
  } cases[] = {
      {{Key::Char('S'), Key::Char(' ')}, true, false, 0},
      {{Key::Char('s'), Key::Char(' ')}, true, false, 0},
      {{Key::Char('I'), Key::Char(' '), Key::Char(' ')}, true, true, 0},
      {{Key::Char('i'), Key::Char(' '), Key::Char(' ')}, true, true, 0},
      {{Key::Char('x'), Key::Ext(keys::kUp), Key::Char('S'), Key::Char(' ')}, true, false, 2},
  };
  for (const Case& c : cases) {
    Session s;
    s.con.AddText(" ");
    int seen_information = 0;
    // By the time Run returns, the card screen has replaced the information screen, so it has to
    // be looked for at the waits along the way. The hook must be in place before Run.
    s.con.on_wait = [&] {
      if (s.screen().Text(6, 9, 33) == "        I N F O R M A T I O N    ") ++seen_information;
    };
    for (Key k : c.keys) s.con.AddKey(k);
    // Running out of keys is the expected end here: nullopt means the program took them all and
    // waits for another.
    ASSERT_EQ(s.Run(), std::nullopt);
    EXPECT_EQ(ShowsAt(s.screen(), 6, 32, " PHONE BOOK ORVAN "), c.card_screen);
    EXPECT_EQ(seen_information > 0, c.information);
    EXPECT_EQ(s.con.WarbleCount(), c.warbles);
  }
}

TEST(StartUp, ShareNoticeAndInformationScreens) {
  Session s;
  s.con.AddText(" I");
  ASSERT_EQ(s.Run(), std::nullopt);  // at the shareware notice
  EXPECT_TRUE(ShowsAt(s.screen(), 4, 6, "\xC9\xCD", kReverse));
  EXPECT_TRUE(ShowsAt(s.screen(), 20, 75, "\xBC", kReverse));
  EXPECT_TRUE(ShowsAt(s.screen(), 23, 35, " (SPACE BAR)", kNormal));
  EXPECT_TRUE(ShowsAt(s.screen(), 1, 1, " ", kBlack));
}

TEST(StartUp, InformationText) {
  Session s;
  // The third key leaves the notice, and the run then waits at the information screen.
  s.con.AddText(" I ");
  ASSERT_EQ(s.Run(), std::nullopt);
  const Screen& sc = s.screen();
  EXPECT_TRUE(ShowsAt(sc, 8, 9, " Phone Book Orvan was designed to provide the User with a quick ", kReverse));
  EXPECT_TRUE(ShowsAt(sc, 18, 9, " is listed, or print an address label for any given address.    ", kReverse));
  EXPECT_TRUE(ShowsAt(sc, 7, 9, std::string(64, ' ')));
}

TEST(StartUp, CardScreenBands) {
  Session s({MakeCard({{kLastName, "SMITH"}, {kFirstName, "JOHN"}})});
  AddStartKeys(s.con);
  ASSERT_EQ(s.Run(), std::nullopt);
  const Screen& sc = s.screen();
  // row 1: blank
  EXPECT_TRUE(ShowsAt(sc, 1, 1, std::string(80, ' ')));
  // rows 2-4: the selection help
  EXPECT_TRUE(ShowsAt(sc, 2, 1, Cp437FromUtf8("┌─"), kNormal));
  EXPECT_TRUE(ShowsAt(sc, 2, 80, "\xBF"));
  EXPECT_TRUE(ShowsAt(sc, 3, 3, "TO SELECT A CARD", kNormal));
  EXPECT_TRUE(ShowsAt(sc, 3, 19, ":", kBright));
  for (int col : {31, 44, 54, 66, 73}) EXPECT_TRUE(ShowsAt(sc, 3, col, "-", kBright)) << col;
  EXPECT_TRUE(ShowsAt(sc, 3, 74, " END", kNormal));
  EXPECT_TRUE(ShowsAt(sc, 4, 1, "\xC0\xC4"));
  // rows 5-22: the form with card 1
  EXPECT_TRUE(ShowsAt(sc, 6, 32, " PHONE BOOK ORVAN ", kBright));
  EXPECT_TRUE(ShowsAt(sc, 10, 13, "SMITH", kBright));
  EXPECT_TRUE(ShowsAt(sc, 10, 39, "JOHN", kBright));
  // rows 23-25: the menu bar and the count
  EXPECT_TRUE(ShowsAt(sc, 23, 15, "\xC2"));
  EXPECT_TRUE(ShowsAt(sc, 24, 3, "FILES:", kNormal));
  // The count is right-aligned in five columns, 9 to 13.
  EXPECT_TRUE(ShowsAt(sc, 24, 9, "    1", kReverse));
  EXPECT_TRUE(ShowsAt(sc, 24, 15, "\xB3"));
  EXPECT_TRUE(ShowsAt(sc, 25, 15, "\xC1"));
  // The column of each command's bright letter. The rest of the word follows in normal intensity,
  // as with A at 18 and DD CARD at 19.
  const std::pair<int, const char*> letters[] = {{18, "A"}, {29, "E"}, {41, "D"}, {50, "L"},
                                                 {59, "P"}, {67, "S"}, {74, "T"}};
  for (auto [col, letter] : letters) EXPECT_TRUE(ShowsAt(sc, 24, col, letter, kBright)) << letter;
  EXPECT_TRUE(ShowsAt(sc, 24, 19, "DD CARD", kNormal));
}

TEST(StartUp, LoadsWholeRecordsAndRenumbers) {
  CardRecord a = MakeCard({{kLastName, "ALPHA"}}), b = MakeCard({{kLastName, "BRAVO"}}),
             c = MakeCard({{kLastName, "CHARLIE"}});
  c.SetRecNo(9);  // the stored number means nothing
  Session s;
  // The 100 trailing bytes are less than one record of 289, so a file of 3 * 289 + 100 = 967 bytes
  // still loads as three cards.
  s.dir.Write("DBASE-01.REC", CardFileBytes({a, b, c}) + std::string(100, 'x'));
  AddStartKeys(s.con);
  ASSERT_EQ(s.Run(), std::nullopt);
  EXPECT_EQ(s.program().deck.CardCount(), 3);
  // The position in the file gives the number: the third record becomes 3 although it was stored
  // with 9.
  EXPECT_EQ(s.program().deck.Card(3).RecNo(), 3);
  EXPECT_EQ(s.program().deck.Card(3).Text(kLastName).substr(0, 7), "CHARLIE");
  // The table has 100 slots more than the cards loaded: 3 + 100 here, and 126 + 100 = 226 in the
  // next test.
  EXPECT_EQ(s.program().deck.Cards().Slots(), 103);
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 3 \r\n");
}

TEST(StartUp, TheCardTableTakes126CardsButNot127) {
  for (int n : {126, 127}) {
    std::vector<CardRecord> cards(static_cast<size_t>(n), MakeCard({{kLastName, "X"}}));
    Session s(cards);
    // These keys fit the run with 127 cards. With 126 there is no memory box, so the first key
    // ends the splash and the second does not answer the choice, which is left waiting.
    s.con.AddText(" ");  // a key at the memory box, a key at the farewell
    s.con.AddText(" ");
    auto status = s.Run();
    if (n == 126) {
      EXPECT_EQ(status, std::nullopt);  // reached the start-up choice
      EXPECT_EQ(s.program().deck.Cards().Slots(), 226);
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(s.dir.Read("DBASE-01.REC").size(), 127 * kRecordSize);  // nothing written
    }
  }
}

TEST(StartUp, TheMemoryBoxOnTooManyCards) {
  Session s(std::vector<CardRecord>(127, MakeCard({})));
  // No key was queued, so the box must come up before the splash screen does.
  ASSERT_EQ(s.Run(), std::nullopt);  // waiting at the box
  EXPECT_TRUE(ShowsAt(s.screen(), 10, 31, " NOT ENOUGH MEMORY ", kBright));
  EXPECT_TRUE(ShowsAt(s.screen(), 12, 31, "UNABLE TO READ FILE", kBright));
  EXPECT_TRUE(ShowsAt(s.screen(), 14, 31, " SEE DOCUMENTATION ", kBright));
  EXPECT_TRUE(ShowsAt(s.screen(), 16, 31, "    (SPACE BAR)    ", kNormal));
  EXPECT_EQ(s.con.WarbleCount(), 1);
}

TEST(StartUp, ASecondProgramInTheSameFolderIsRefused) {
  Session first;
  first.con.AddText(" ");
  ASSERT_EQ(first.Run(), std::nullopt);  // holds the card file, waiting at the choice
  std::string before = first.dir.Read("FILE-NUM.DAT");
  Folder folder(first.dir.path());
  HeadlessConsole con;
  RecordingPrinter printer;
  FakeSerialPorts serial;
  // The second program has its own Folder object on the same path, within the same process, so the
  // refusal must hold there too. It is built outside the try block: the error has to come from
  // Run, not from the constructor.
  Program second(con, folder, printer, serial);
  try {
    second.Run();
    FAIL() << "the second program started";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos);
  }
  // The refusal must come before the second start writes its own count.
  EXPECT_EQ(first.dir.Read("FILE-NUM.DAT"), before);
}

TEST(StartUp, UntrappedFailuresLeaveAsErrors) {
  Session s;
  s.dir.Write("FILE-NUM.DAT", "");
  ::chmod(s.dir.File("FILE-NUM.DAT").c_str(), 0);
  ::mkdir(s.dir.File("DBASE-01.REC").c_str(), 0755);  // the card file is a folder
  try {
    // Session::Run catches KeysExhausted alone, so an IoError passes through it to the test. Any
    // normal return, with a status or nullopt, is a failure here.
    s.Run();
    FAIL();
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("DBASE-01.REC"), std::string::npos);
  }
}

}  // namespace
}  // namespace orvan::test
