/*
 * Drives the print menu by scripted keys and checks what reaches the screen, the fake printer and
 * L-MARGIN.DAT. Each test queues keys on a Session and calls Run, which gives nullopt when the
 * script runs out with the program still waiting, so the checks see the screen as it stood at that
 * wait. Whatever must be seen earlier is caught by an on_wait hook, which finds its moment by the
 * number of keys left; adding or dropping a key in a script therefore shifts those counts. Margin
 * files and printer faults have to be in place before Run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "print/testing/print_cards.h"
#include "tests/support/harness.h"
#include "ui/paint.h"

namespace orvan::test {
namespace {

using namespace colours;

// A label is six lines: name, street, city and three empty ones. The street is padded to 53
// columns after the margin, here 10 characters and 43 blanks.
const std::string kHomeLabel5 = Blanks(5) + "JOHN Q. SMITH\r\n" + Blanks(5) + "12 MAIN ST" + Blanks(43) + "\r\n" +
                                Blanks(5) + "SPRINGFIELD, IL 62701\r\n\r\n\r\n\r\n";
// The same 53-column street field as in the home label: "1 PLAZA" has 7 characters, so 46 blanks
// follow.
const std::string kWorkLabel5 = Blanks(5) + "JOHN Q. SMITH\r\n" + Blanks(5) + "1 PLAZA" + Blanks(46) + "\r\n" +
                                Blanks(5) + "CHICAGO, IL 60601\r\n\r\n\r\n\r\n";
// The name field is 29 columns wide (13 characters and 16 blanks) and the home phone field 20 (12
// and 8), with an empty line after each listing. `m` is the number of blanks expected on paper,
// which can differ from the margin in the file.
std::string Listing(size_t m) {
  return Blanks(m) + "SMITH, JOHN Q" + Blanks(16) + "H = 555-1234" + Blanks(8) + "W = 555-9876\r\n\r\n";
}

// Both boxes put a 19-character line at row 10, column 31, so only the text tells them apart; the
// blanks around NOT ENOUGH MEMORY count.
bool ShowsDeviceBox(const Screen& s) { return s.Text(10, 31, 19) == "UNABLE TO MAKE CALL"; }
bool ShowsFatalBox(const Screen& s) { return s.Text(10, 31, 19) == " NOT ENOUGH MEMORY "; }

// Runs `f` once, at the wait where exactly `left` keys remain (each Run
// starts the program afresh, so a test looks inside one run this way).
void AtKeysLeft(Session& s, size_t left, const std::function<void()>& f) {
  // This replaces any hook already set. The `done` flag keeps `f` to one call even if the program
  // waits again with the same number of keys left. What `f` refers to must live until Run returns.
  s.con.on_wait = [&s, left, f, done = false]() mutable {
    if (!done && s.con.KeysLeft() == left) {
      done = true;
      f();
    }
  };
}

// Chirps heard on the way to the card screen.
int StartChirps() {
  // The baseline comes from a run of its own, so that tests can count just the chirps their own
  // keys add, whatever the start-up sounds.
  Session s;
  AddStartKeys(s.con);
  s.Run();
  return s.con.ChirpCount();
}

TEST(PrintMenu, PaintsTheMenuForTheCurrentCard) {
  Session s({JohnSmith()});
  AddStartKeys(s.con);
  s.con.AddText("P");
  ASSERT_EQ(s.Run(), std::nullopt);
  const Screen& sc = s.screen();
  EXPECT_TRUE(ShowsAt(sc, 3, 30, "ORVAN MODE:  PRINT INFO", kBright));
  // The title box, rows 2 to 4, and the menu box, rows 7 to 17.
  EXPECT_EQ(sc.At(2, 26).ch, 0xDA);
  EXPECT_EQ(sc.At(4, 56).ch, 0xD9);
  EXPECT_EQ(sc.At(7, 4).ch, 0xDA);
  EXPECT_EQ(sc.At(17, 78).ch, 0xD9);
  EXPECT_TRUE(ShowsAt(sc, 8, 7, "H", kBright));
  EXPECT_TRUE(ShowsAt(sc, 8, 8, "  PRINT ADDRESS LABEL WITH HOME ADDRESS FOR:", kNormal));
  EXPECT_TRUE(ShowsAt(sc, 8, 53, "JOHN Q. SMITH", kBright));
  EXPECT_TRUE(ShowsAt(sc, 10, 7, "W", kBright));
  EXPECT_TRUE(ShowsAt(sc, 10, 8, "  PRINT ADDRESS LABEL WITH WORK ADDRESS FOR:", kNormal));
  EXPECT_TRUE(ShowsAt(sc, 10, 53, "JOHN Q. SMITH", kBright));
  EXPECT_TRUE(ShowsAt(sc, 12, 7, "L", kBright));
  EXPECT_TRUE(ShowsAt(sc, 12, 8, "  PRINT A ONE LINE LISTING OF THE NAME AND PHONE NUMBERS"));
  EXPECT_TRUE(ShowsAt(sc, 14, 7, "R", kBright));
  EXPECT_TRUE(ShowsAt(sc, 14, 8, "  RESET THE LEFT PRINTING MARGIN - CURRENTLY SET ON:  5 ", kNormal));
  EXPECT_TRUE(ShowsAt(sc, 14, 61, " 5 "));
  EXPECT_TRUE(ShowsAt(sc, 16, 7, "E", kBright));
  EXPECT_TRUE(ShowsAt(sc, 16, 8, "  ESCAPE FROM THIS MENU WITHOUT PRINTING ANY INFORMATION"));
  EXPECT_EQ(sc.RowText(1), Blanks(80));
  // Row 20 is where the printer prompt's box begins; it must stay empty until a printing key is
  // pressed.
  EXPECT_EQ(sc.RowText(20), Blanks(80));
}

TEST(PrintMenu, ShowsTheShortenedNameOnTheMenuOnly) {
  Session s({MakeCard({{kFirstName, "CHRISTOPHER"}, {kMiddleInitial, "A"}, {kLastName, "WASHINGTONSMITH"}})});
  AddStartKeys(s.con);
  s.con.AddText("P");
  s.con.AddText("H ");
  ASSERT_EQ(s.Run(), std::nullopt);
  // The full name has 30 characters, but from column 53 to the border in column 78 there is room
  // for 25. With the first name cut to its initial it takes 21, which leaves columns 74 to 77
  // blank.
  EXPECT_TRUE(ShowsAt(s.screen(), 8, 53, "C. A. WASHINGTONSMITH", kBright));
  EXPECT_TRUE(ShowsAt(s.screen(), 10, 53, "C. A. WASHINGTONSMITH", kBright));
  EXPECT_TRUE(ShowsAt(s.screen(), 8, 74, Blanks(4)));
  // The label keeps the full name: 5 blanks of margin, 30 characters and the line end make the 37
  // bytes compared.
  EXPECT_EQ(s.printer.output.substr(0, 37), "     CHRISTOPHER A. WASHINGTONSMITH\r\n");
}

// Labels, listings and a new margin in one menu, as a user would print them.
TEST(PrintMenu, PrintsLabelsAndListingsAndKeepsANewMargin) {
  Session s({JohnSmith()});
  AddStartKeys(s.con);
  s.con.AddText("P");
  // The blank after each printing key answers the printer prompt. R takes no such key: its entry
  // ends with Enter.
  s.con.AddText("H ");
  s.con.AddText("w ");  // lower case works too
  s.con.AddText("L ");
  s.con.AddText("R10\r");
  s.con.AddText("l ");
  s.con.AddText("E");
  s.con.AddText("P");  // the next P reads the new margin from the file
  ASSERT_EQ(s.Run(), std::nullopt);
  EXPECT_EQ(s.printer.output, kHomeLabel5 + kWorkLabel5 + Listing(5) + Listing(10));
  // Two labels and two listings, each a job of its own; setting the margin sends nothing to the
  // printer.
  EXPECT_EQ(s.printer.jobs, 4);
  EXPECT_EQ(s.dir.Read("L-MARGIN.DAT"), " 10 \r\n");
  EXPECT_EQ(s.con.WarbleCount(), 0);
  EXPECT_TRUE(ShowsAt(s.screen(), 14, 61, " 10 "));
}

TEST(PrintMenu, PrinterPromptWaitsForAKeyBeforePrinting) {
  Session s({JohnSmith()});
  AddStartKeys(s.con);
  s.con.AddText("PH");
  // The script ends at the prompt, so an empty printer output shows that nothing is sent before
  // the key is pressed.
  ASSERT_EQ(s.Run(), std::nullopt);
  const Screen& sc = s.screen();
  EXPECT_TRUE(ShowsAt(sc, 21, 25, "MAKE SURE YOUR PRINTER IS ON LINE", kBright));
  EXPECT_TRUE(ShowsAt(sc, 22, 25, "  (IF ON... HIT YOUR SPACE BAR)  ", kNormal));
  EXPECT_EQ(sc.At(20, 21).ch, 0xDA);  // box rows 20 to 23, columns 21 to 61
  EXPECT_EQ(sc.At(23, 61).ch, 0xD9);
  EXPECT_TRUE(s.printer.output.empty());
  EXPECT_EQ(s.con.ChirpCount(), StartChirps() + 1);
}

TEST(PrintMenu, BlanksThePromptRowsAfterPrinting) {
  Session s({JohnSmith()});
  AddStartKeys(s.con);
  s.con.AddText("PH ");
  ASSERT_EQ(s.Run(), std::nullopt);
  for (int row = 20; row <= 23; ++row) EXPECT_TRUE(ShowsAt(s.screen(), row, 1, Blanks(80), kNormal));
  EXPECT_EQ(s.printer.output, kHomeLabel5);
}

TEST(PrintMenu, OtherKeysOnlyWarble) {
  Session s({JohnSmith()});
  AddStartKeys(s.con);
  s.con.AddText("P");
  s.con.AddKey(Key::Char(27));
  s.con.AddKey(Key::Ext(keys::kUp));
  s.con.AddText("X5\r");
  ASSERT_EQ(s.Run(), std::nullopt);
  // ESC, the up arrow, X, 5 and Enter warble once each. ESC does not leave this menu; E does.
  EXPECT_EQ(s.con.WarbleCount(), 5);
  EXPECT_TRUE(s.printer.output.empty());
  EXPECT_TRUE(ShowsAt(s.screen(), 3, 30, "ORVAN MODE:  PRINT INFO"));
}

TEST(PrintMenu, ReturnsToTheRepaintedCardScreen) {
  Session s({JohnSmith(), MakeCard({{kFirstName, "ANN"}, {kLastName, "LEE"}})});
  AddStartKeys(s.con);
  s.con.AddKey(Key::Ext(keys::kDown));  // card 2
  s.con.AddText("P");
  // The x answers the printer prompt, which takes other keys than the space bar it names.
  s.con.AddText("LxE");  // a listing, then leave
  Screen before;
  // Four keys are left (P, L, x and E) when the card screen waits with card 2 already shown, so
  // this copy is what leaving the menu must restore.
  AtKeysLeft(s, 4, [&] { before = s.screen(); });  // the card screen, before P
  ASSERT_EQ(s.Run(), std::nullopt);
  EXPECT_EQ(s.program().deck.CurrentCard(), 2);
  EXPECT_TRUE(ShowsAt(before, 6, 32, " PHONE BOOK ORVAN "));
  for (int row = 1; row <= kRows; ++row) EXPECT_EQ(s.screen().RowText(row), before.RowText(row)) << "row " << row;
  // Without a middle initial the blank after the first name still prints: "LEE, ANN " is 9
  // characters, and 20 blanks fill the 29-column name field.
  EXPECT_EQ(s.printer.output,
            Blanks(5) + "LEE, ANN " + Blanks(20) + "H = NONE  LISTED" + Blanks(4) + "W = NONE  LISTED\r\n\r\n");
}

TEST(PrintMenu, MarginEntryTakesOnlyOneToTen) {
  struct Case {
    const char* typed;  // the first entry; refused ones are followed by 7
    int refusals;       // out-of-range refusals (each warbles)
    bool redo;          // "Redo from start" shown
    const char* file;
  };
  // Fractions are rounded before the range is checked: 0.5 becomes 0 and is refused, while 10.5
  // becomes 10 and is accepted. Text that is no number, or a number past 32767, gets "Redo from
  // start" without a warble.
  const Case cases[] = {
      {"10", 0, false, " 10 \r\n"}, {"1", 0, false, " 1 \r\n"},     {"0", 1, false, " 7 \r\n"},
      {"11", 1, false, " 7 \r\n"},  {"-3", 1, false, " 7 \r\n"},    {"", 1, false, " 7 \r\n"},  // empty reads 0
      {"ABC", 0, true, " 7 \r\n"},  {"40000", 0, true, " 7 \r\n"},                              // not a 16-bit integer
      {"2.5", 0, false, " 2 \r\n"}, {"10.5", 0, false, " 10 \r\n"},                             // halves to even
      {"0.5", 1, false, " 7 \r\n"}, {" 3 ", 0, false, " 3 \r\n"},
  };
  for (const Case& c : cases) {
    Session s({JohnSmith()});
    AddStartKeys(s.con);
    s.con.AddText("PR");
    s.con.AddText(c.typed);
    s.con.AddText("\r");
    bool redo_seen = false;
    bool prompt_ok = true;
    s.con.on_wait = [&] {
      const Screen& sc = s.screen();
      if (sc.Text(22, 1, 15) == "Redo from start") redo_seen = true;
      // The range covers the waits inside the entry: for "10", three keys are left before the 1
      // and one before Enter. At zero the entry is over and the prompt has rightly gone.
      if (s.con.KeysLeft() > 0 && s.con.KeysLeft() <= std::string(c.typed).size() + 1 &&
          !ShowsAt(sc, 21, 28, "ENTER NEW LEFT MARGIN:", kNormal))
        prompt_ok = false;
    };
    const bool refused_first = c.refusals > 0 || c.redo;
    // The second entry is queued only when the first is turned down. After an accepted margin the
    // 7 and Enter would reach the menu and warble, spoiling the count below.
    if (refused_first) s.con.AddText("7\r");
    ASSERT_EQ(s.Run(), std::nullopt) << c.typed;
    EXPECT_TRUE(prompt_ok) << c.typed;
    EXPECT_EQ(s.con.WarbleCount(), c.refusals) << c.typed;
    EXPECT_EQ(redo_seen, c.redo) << c.typed;
    EXPECT_EQ(s.dir.Read("L-MARGIN.DAT"), c.file) << c.typed;
    // The prompt is gone and the menu shows the new margin.
    const std::string shown(c.file, std::string(c.file).size() - 2);
    EXPECT_TRUE(ShowsAt(s.screen(), 14, 61, shown + " ", kNormal)) << c.typed;
    for (int row = 20; row <= 23; ++row) EXPECT_EQ(s.screen().RowText(row), Blanks(80));
    EXPECT_FALSE(s.screen().Cursor().visible) << c.typed;  // hidden again after the entry
    // One chirp each time the question is asked.
    EXPECT_EQ(s.con.ChirpCount(), StartChirps() + 1 + c.refusals) << c.typed;
  }
}

TEST(PrintMenu, RefusedMarginIsBlankedAndAskedAgain) {
  Session s({JohnSmith()});
  AddStartKeys(s.con);
  s.con.AddText("PR11\r");
  ASSERT_EQ(s.Run(), std::nullopt);
  EXPECT_TRUE(ShowsAt(s.screen(), 21, 28, "ENTER NEW LEFT MARGIN:"));
  EXPECT_TRUE(ShowsAt(s.screen(), 21, 52, Blanks(8)));
  EXPECT_EQ(s.screen().Cursor().row, 21);
  EXPECT_EQ(s.screen().Cursor().col, 52);
  // A refused entry never reaches the file, which still holds the old margin.
  EXPECT_EQ(s.dir.Read("L-MARGIN.DAT"), " 5 \r\n");
}

TEST(PrintMenu, ANarrowerMarginLeavesNoDigitBehind) {
  Session s({JohnSmith()});
  s.dir.Write("L-MARGIN.DAT", " 10 \r\n");
  AddStartKeys(s.con);
  s.con.AddText("PR4\r");
  ASSERT_EQ(s.Run(), std::nullopt);
  // The text is checked up to the border in column 78. The old 10 had its 0 in column 63, where
  // the new " 4 " now has its closing blank.
  EXPECT_TRUE(ShowsAt(s.screen(), 14, 57, "ON:  4 " + Blanks(14) + "\xB3"));
}

TEST(PrintMenu, HandEditedMarginIsShownAsReadButPrintsAtMostTenBlanks) {
  struct Case {
    const char* file;
    const char* shown;
    size_t blanks;
  };
  // The limit of 1 to 10 holds for entries at the menu, not for the file. A number too large is
  // shown as 32767 and text without a number as 0, while the blanks printed are held between 0 and
  // 10.
  const Case cases[] = {
      {" 25 \r\n", " 25 ", 10},
      {"-3\r\n", "-3 ", 0},
      {"99999999999999999999\r\n", " 32767 ", 10},
      {"GARBAGE\r\n", " 0 ", 0},
  };
  for (const Case& c : cases) {
    Session s({JohnSmith()});
    s.dir.Write("L-MARGIN.DAT", c.file);
    AddStartKeys(s.con);
    s.con.AddText("PL ");
    ASSERT_EQ(s.Run(), std::nullopt) << c.file;
    EXPECT_TRUE(ShowsAt(s.screen(), 14, 61, c.shown)) << c.file;
    EXPECT_EQ(s.printer.output, Listing(c.blanks)) << c.file;
  }
}

TEST(PrintMenu, EachFailingLineShowsTheDeviceBoxAndPrintingGoesOn) {
  Session s({JohnSmith()});
  s.printer.failing_lines = {2, 3};
  AddStartKeys(s.con);
  s.con.AddText("PH ");
  s.con.AddText("12");   // a key for each device box
  s.con.AddText("W E");  // the menu keys keep their meaning after the boxes
  int boxes = 0;
  bool box_stays = false;
  std::string printed_then;
  s.con.on_wait = [&] {
    // The boxes wait with five and then four keys left. The last box stays on the screen
    // afterwards, so without the limit of 3 the later waits would be counted too.
    if (ShowsDeviceBox(s.screen()) && s.con.KeysLeft() > 3) ++boxes;
    if (s.con.KeysLeft() == 3) {  // waiting for the next menu key
      box_stays = ShowsDeviceBox(s.screen()) && ShowsAt(s.screen(), 12, 31, "MODEM NOT INSTALLED") &&
                  s.screen().RowText(21) == Blanks(80);
      printed_then = s.printer.output;
    }
  };
  ASSERT_EQ(s.Run(), std::nullopt);
  EXPECT_EQ(boxes, 2);  // one for each failing line
  EXPECT_TRUE(box_stays);
  // The failed lines are lost, not tried again: after the name only the label's three empty lines
  // follow.
  EXPECT_EQ(printed_then, Blanks(5) + "JOHN Q. SMITH\r\n\r\n\r\n\r\n");
  EXPECT_EQ(s.printer.output, printed_then + kWorkLabel5);
  EXPECT_TRUE(ShowsAt(s.screen(), 6, 32, " PHONE BOOK ORVAN "));
  EXPECT_EQ(s.program().deck.CardCount(), 1);
}

TEST(PrintMenu, MissingMarginFileEndsTheProgramThroughTheTrap) {
  Session s({JohnSmith()});
  AddStartKeys(s.con);
  s.con.AddText("P");
  s.con.AddText("  ");  // the fatal box, the farewell screen
  bool fatal_seen = false;
  s.con.on_wait = [&] {
    // Three keys are left at the card screen, just before P. The file goes only then, so the
    // start-up is over and the menu is the first to miss it.
    if (s.con.KeysLeft() == 3) std::remove(s.dir.File("L-MARGIN.DAT").c_str());
    // This has to be noted during the run, because the farewell screen follows the box.
    if (ShowsFatalBox(s.screen())) fatal_seen = true;
  };
  ASSERT_EQ(s.Run(), 1);
  EXPECT_TRUE(fatal_seen);
  EXPECT_FALSE(s.dir.Exists("L-MARGIN.DAT"));  // only R would create it
  EXPECT_TRUE(s.printer.output.empty());
}

}  // namespace
}  // namespace orvan::test
