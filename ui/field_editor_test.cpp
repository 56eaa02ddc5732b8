/*
 * Runs FieldEditor on a HeadlessConsole: keys are queued first, one call to Edit consumes them,
 * and the returned text, the way the edit ended, the beeps and the screen are compared with what
 * is expected. Tables of cases cover the key rules, the picture and the leave rule, with a new
 * console for each case so that nothing carries over. The tests of cursor and redraw hook on_wait,
 * which records the screen each time the editor is about to take a key. Only the insert mode test
 * edits twice with one editor, because the mode is the state that must outlive an edit.
 */
#include "ui/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/headless_console.h"
#include "ui/paint.h"

namespace orvan {
namespace {

// Extended keys go through the editor's scan code table. Up, PgDn, F1 and Shift+Tab have no row
// there, so they stand for the extended keys that are refused with a beep.
constexpr Key kLeft = Key::Ext(keys::kLeft), kRight = Key::Ext(keys::kRight), kHome = Key::Ext(keys::kHome),
              kEnd = Key::Ext(keys::kEnd), kIns = Key::Ext(keys::kIns), kDel = Key::Ext(keys::kDel),
              kUp = Key::Ext(keys::kUp), kPgDn = Key::Ext(keys::kPgDn), kF1 = Key::Ext(keys::kF1),
              kShiftTab = Key::Ext(keys::kShiftTab);
constexpr Key kEnter = Key::Char(13), kTab = Key::Char(9), kEsc = Key::Char(27), kBack = Key::Char(8);
// Takes uint8_t so that codes such as 128 and 255 can be written directly in a table.
constexpr Key C(uint8_t c) { return Key::Char(c); }

std::vector<Key> Text(std::string_view s) {
  std::vector<Key> out;
  // Where char is signed, the cast brings a character above 127 back into the range 128 to 255.
  for (char c : s) out.push_back(Key::Char(static_cast<uint8_t>(c)));
  return out;
}
// Joins runs of keys, so that a table row can mix typed text with single keys: Text("AB") and
// {kEnter} give A, B, Enter.
std::vector<Key> Keys(std::initializer_list<std::vector<Key>> parts) {
  std::vector<Key> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Gathers everything a case may compare after one edit, since the editor itself lives only as long
// as the helper call.
struct EditRun {
  std::string result;
  EditEnd end;
  // The mode after the edit, which Ins may have changed from the one passed in.
  int16_t insert;
  int beeps;
  // Keys still queued when Edit returned; more than 0 means that a key before the last one ended
  // the edit.
  size_t keys_left;
};

// Edits the field at row 10, column 13 in 15 on 0, as the callers do.
EditRun Edit(HeadlessConsole& con, std::string_view initial, int max, int16_t insert, int16_t tab,
             const std::vector<Key>& keys) {
  // The whole queue must be filled before Edit, which does not return until one of the keys ends
  // the edit.
  for (Key k : keys) con.AddKey(k);
  // Edit wipes the field in whatever colour is current and sets its own only afterwards, so the
  // colour has to be set here.
  con.screen().SetColour(colours::kBright);
  // Clears the sounds just before the edit so that BeepCount covers this edit alone.
  con.ClearSounds();
  FieldEditor editor(con, insert);
  const FieldEdit r = editor.Edit(10, 13, initial, max, tab);
  return EditRun{r.text, r.end, editor.insert_mode(), con.BeepCount(), con.KeysLeft()};
}

struct Case {
  const char* name;
  // A string_view can carry an explicit length, which the rows with zero bytes need: a plain
  // literal would end at the first zero.
  std::string_view initial;
  int max;
  int16_t insert;
  // Passed on as TabContinue: 0 makes TAB a refused key, and one row uses 5 to show that the value
  // need not be -1.
  int16_t tab;
  std::vector<Key> keys;
  std::string_view result;
  EditEnd end;
  int beeps;
  // Compared exactly, so insert mode is -1 here, the value ToggleInsert stores, and not just
  // non-zero.
  int16_t insert_after;
};

TEST(FieldEditor, KeyTable) {
  // Many rows start with a key that is not a character, because any such key, even a refused one,
  // ends the rule that the first character replaces the text. With HELLO and the cursor behind it,
  // Left moves from 5 to 4; X then gives HELLX in overwrite mode and HELLXO in insert mode, while
  // X as the first key leaves just X.
  const Case cases[] = {
      {"empty text, typing", "", 10, 0, -1, Keys({Text("AB"), {kEnter}}), "AB", EditEnd::kEnter, 0, 0},
      {"first character replaces, overwrite", "HELLO", 10, 0, -1, {C('X'), kEnter}, "X", EditEnd::kEnter, 0, 0},
      {"first character replaces, insert", "HELLO", 10, -1, -1, {C('X'), kEnter}, "X", EditEnd::kEnter, 0, -1},
      {"first Left keeps the text, overwrite",
       "HELLO",
       10,
       0,
       -1,
       {kLeft, C('X'), kEnter},
       "HELLX",
       EditEnd::kEnter,
       0,
       0},
      {"first Left keeps the text, insert",
       "HELLO",
       10,
       -1,
       -1,
       {kLeft, C('X'), kEnter},
       "HELLXO",
       EditEnd::kEnter,
       0,
       -1},
      {"first Home keeps the text", "HELLO", 10, 0, -1, {kHome, C('J'), kEnter}, "JELLO", EditEnd::kEnter, 0, 0},
      {"first End keeps the text", "HELLO", 10, 0, -1, {kEnd, C('S'), kEnter}, "HELLOS", EditEnd::kEnter, 0, 0},
      {"first Right at the end is refused, keeps the text",
       "HELLO",
       10,
       0,
       -1,
       {kRight, C('S'), kEnter},
       "HELLOS",
       EditEnd::kEnter,
       1,
       0},
      {"first Del at the end is refused, keeps the text",
       "HELLO",
       10,
       0,
       -1,
       {kDel, C('S'), kEnter},
       "HELLOS",
       EditEnd::kEnter,
       1,
       0},
      {"first Backspace keeps the text", "HELLO", 10, 0, -1, {kBack, C('P'), kEnter}, "HELLP", EditEnd::kEnter, 0, 0},
      {"first Ins keeps the text and switches",
       "HELLO",
       10,
       0,
       -1,
       {kIns, kHome, C('X'), kEnter},
       "XHELLO",
       EditEnd::kEnter,
       0,
       -1},
      {"refused first TAB ends the first-key rule",
       "HELLO",
       10,
       0,
       0,
       {kTab, C('S'), kEnter},
       "HELLOS",
       EditEnd::kEnter,
       1,
       0},
      {"refused first Up ends the first-key rule",
       "HELLO",
       10,
       0,
       -1,
       {kUp, C('S'), kEnter},
       "HELLOS",
       EditEnd::kEnter,
       1,
       0},
      {"TAB ends when allowed", "HELLO", 10, 0, -1, {C('!'), kTab}, "!", EditEnd::kTab, 0, 0},
      {"any non-zero flag allows TAB", "A", 10, 0, 5, {kTab}, "A", EditEnd::kTab, 0, 0},
      {"Enter ends", "HELLO", 10, 0, -1, {kEnter}, "HELLO", EditEnd::kEnter, 0, 0},
      {"ESC after editing restores", "HELLO", 10, 0, -1,
       Keys({{kHome, kDel, kDel}, Text("ZZZZZZ"), {kIns, C('Q'), kEsc}}), "HELLO", EditEnd::kEscape, 0, -1},
      {"ESC ends where TAB is refused", "HELLO", 10, 0, 0, {C('Z'), kEsc}, "HELLO", EditEnd::kEscape, 0, 0},
      {"full field, insert mode refuses every character",
       "ABC",
       3,
       -1,
       -1,
       {kHome, C('X'), kRight, C('Y'), kEnd, C('Z'), kEnter},
       "ABC",
       EditEnd::kEnter,
       3,
       -1},
      {"full field, overwrite mode replaces inside, refuses at the end",
       "ABC",
       3,
       0,
       -1,
       {kHome, C('X'), C('Y'), C('Z'), C('W'), kEnter},
       "XYZ",
       EditEnd::kEnter,
       1,
       0},
      {"typing past the width is refused", "", 2, 0, -1, Keys({Text("ABC"), {kEnter}}), "AB", EditEnd::kEnter, 1, 0},
      {"Backspace at 0 is silent", "ABC", 10, 0, -1, {kHome, kBack, kEnter}, "ABC", EditEnd::kEnter, 0, 0},
      {"Left at 0 beeps", "ABC", 10, 0, -1, {kHome, kLeft, kEnter}, "ABC", EditEnd::kEnter, 1, 0},
      {"Right inside the text", "ABC", 10, 0, -1, {kHome, kRight, C('X'), kEnter}, "AXC", EditEnd::kEnter, 0, 0},
      {"Del under the cursor", "ABC", 10, 0, -1, {kHome, kRight, kDel, kEnter}, "AC", EditEnd::kEnter, 0, 0},
      {"Backspace left of the cursor", "ABC", 10, 0, -1, {kLeft, kBack, kEnter}, "AC", EditEnd::kEnter, 0, 0},
      {"Ctrl+Backspace (127) deletes left, is not typed",
       "ABC",
       10,
       0,
       -1,
       {C(127), kEnter},
       "AB",
       EditEnd::kEnter,
       0,
       0},
      {"Home then End then typing appends",
       "ABC",
       10,
       -1,
       -1,
       {kHome, kEnd, C('D'), kEnter},
       "ABCD",
       EditEnd::kEnter,
       0,
       -1},
      {"insert in the middle", "ACD", 10, -1, -1, {kHome, kRight, C('B'), kEnter}, "ABCD", EditEnd::kEnter, 0, -1},
      {"other control keys and extended keys beep",
       "ABC",
       10,
       0,
       -1,
       {C(1), C(2), C(31), kPgDn, kF1, kShiftTab, kEnter},
       "ABC",
       EditEnd::kEnter,
       6,
       0},
      {"blank, 128 and 255 are characters",
       "",
       10,
       0,
       -1,
       {C(' '), C(128), C(255), kEnter},
       "\x20\x80\xFF",
       EditEnd::kEnter,
       0,
       0},
      {"Ins twice is back to overwrite",
       "AB",
       10,
       0,
       -1,
       {kIns, kIns, kHome, C('X'), kEnter},
       "XB",
       EditEnd::kEnter,
       0,
       0},
      {"zero bytes stay until a character",
       std::string_view("\0\0\0", 3),
       5,
       0,
       -1,
       {kTab},
       std::string_view("\0\0\0", 3),
       EditEnd::kTab,
       0,
       0},
      {"first character clears zero bytes",
       std::string_view("\0\0\0", 3),
       5,
       0,
       -1,
       {C('A'), kTab},
       "A",
       EditEnd::kTab,
       0,
       0},
  };
  for (const Case& c : cases) {
    // Names the row in every failure below, as the expectations themselves do not say which case
    // they belong to.
    SCOPED_TRACE(c.name);
    HeadlessConsole con;
    EditRun r = Edit(con, c.initial, c.max, c.insert, c.tab, c.keys);
    // Both sides carry their length, so zero bytes are compared too and a shortened text would not
    // pass.
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.beeps, c.beeps);
    EXPECT_EQ(r.insert, c.insert_after);
    // An edit that ended too early could still return the right text; the leftover keys give it
    // away.
    EXPECT_EQ(r.keys_left, 0u) << "the edit ended before its last key";
  }
}

// The Ctrl keys give the same codes as the keys they stand for.
TEST(FieldEditor, CtrlKeysActLikeTheirKeys) {
  struct Pair {
    Key key;
    Key ctrl;
  };
  // Tab and Enter end the edit at their first press, so for them the second press, the x and the
  // final Enter stay queued on both sides.
  const Pair pairs[] = {{kLeft, C(19)}, {kRight, C(4)}, {kDel, C(7)},   {kIns, C(22)},
                        {kBack, C(8)},  {kTab, C(9)},   {kEnter, C(13)}};
  // Each key is pressed in a few positions of a text, in both modes.
  const std::vector<std::vector<Key>> around = {{}, {kHome}, {kHome, kRight}, {kLeft}};
  for (const Pair& p : pairs) {
    for (int16_t mode : {int16_t{0}, int16_t{-1}}) {
      for (const auto& before : around) {
        // Gives each run its own console, so that the key and its Ctrl form start from the same
        // state.
        auto with = [&](Key k) {
          HeadlessConsole con;
          // Pressing the key twice also reaches the edges of the text, and the x then shows where
          // the cursor stands and which mode is on. The limit of 6 leaves room for x after the
          // four letters in insert mode too.
          return Edit(con, "ABCD", 6, mode, -1, Keys({before, {k, k, C('x'), kEnter}}));
        };
        EditRun a = with(p.key);
        EditRun b = with(p.ctrl);
        SCOPED_TRACE(testing::Message() << "ctrl code " << int(p.ctrl.code) << " mode " << mode << " after "
                                        << before.size() << " keys");
        EXPECT_EQ(a.result, b.result);
        EXPECT_EQ(a.end, b.end);
        EXPECT_EQ(a.beeps, b.beeps);
        EXPECT_EQ(a.insert, b.insert);
        // Matters for Tab and Enter: three keys must be left over in both runs.
        EXPECT_EQ(a.keys_left, b.keys_left);
      }
    }
  }
}

// Checks where the cursor stands and what shape it has when the editor first waits, and again
// after Home.
TEST(FieldEditor, EntryWipesTheFieldAndShowsTheText) {
  HeadlessConsole con;
  Screen& s = con.screen();
  s.PrintAt(10, 13, std::string(18, '_'), colours::kNormal);
  std::vector<CursorState> at_wait;
  // Runs at each wait, so entry 0 is what Edit set up before any key and entry 1 is the state
  // after the first key. The final Enter is taken at the second wait and adds no entry.
  con.on_wait = [&] { at_wait.push_back(s.Cursor()); };
  Edit(con, "SMITH", 18, 0, -1, {kHome, kEnter});
  ASSERT_EQ(at_wait.size(), 2u);
  // Column 18 is the field's column 13 plus the five letters of SMITH.
  EXPECT_EQ(at_wait[0], (CursorState{10, 18, true, 0, 7}));  // behind the text, full block
  EXPECT_EQ(at_wait[1], (CursorState{10, 13, true, 0, 7}));  // Home
}

TEST(FieldEditor, ReturnLeavesTheTextWithoutTrailingBlankAndTheCursorHidden) {
  HeadlessConsole con;
  Screen& s = con.screen();
  s.PrintAt(10, 13, std::string(18, '_'), colours::kNormal);
  // The field covers columns 13 to 30, so this mark sits on the first cell after it and would show
  // a wipe or redraw that runs too far.
  s.PrintAt(10, 31, "|", colours::kNormal);
  // Home and three Del remove S, M and I, leaving THSON.
  EditRun r = Edit(con, "SMITHSON", 18, 0, -1, {kHome, kDel, kDel, kDel, kEnter});
  EXPECT_EQ(r.result, "THSON");
  // Nineteen cells: five letters, thirteen blanks in place of the underscores, and the mark
  // untouched.
  EXPECT_EQ(s.Text(10, 13, 19), "THSON             |");
  // The blanks count as well: the wipe on entry used the colour the helper had set, so no cell
  // keeps the form's colour.
  for (int col = 13; col < 31; ++col) EXPECT_EQ(s.At(10, col).colour, colours::kBright) << col;
  EXPECT_EQ(s.At(10, 31).colour, colours::kNormal);
  CursorState c = s.Cursor();
  EXPECT_EQ(c.row, 10);
  // Back at the start of the field, not behind the text, because Edit locates there once more
  // after its last print.
  EXPECT_EQ(c.col, 13);
  EXPECT_FALSE(c.visible);
  EXPECT_EQ(s.CurrentColour(), colours::kBright);
}

TEST(FieldEditor, EscShowsTheInitialTextAgain) {
  HeadlessConsole con;
  Screen& s = con.screen();
  // End comes first so that C is added to AB instead of replacing it; the text is ABCDEFG when ESC
  // is pressed.
  EditRun r = Edit(con, "AB", 10, 0, -1, Keys({{kEnd}, Text("CDEFG"), {kEsc}}));
  EXPECT_EQ(r.result, "AB");
  // ESC must blank all seven typed cells before AB is printed, or CDEFG would remain behind it.
  EXPECT_EQ(s.Text(10, 13, 10), "AB        ");
  EXPECT_EQ(s.Cursor().row, 10);
  EXPECT_EQ(s.Cursor().col, 13);
  EXPECT_FALSE(s.Cursor().visible);
}

TEST(FieldEditor, RedrawWipesTheCellADeletionFrees) {
  HeadlessConsole con;
  Screen& s = con.screen();
  std::vector<std::string> shown;
  // Reads one cell more than the starting text has, to see the blank that each redraw prints
  // behind the text.
  con.on_wait = [&] { shown.push_back(s.Text(10, 13, 5)); };
  Edit(con, "ABCD", 10, 0, -1, {kBack, kBack, kEnter});
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "ABCD ");
  // Without that trailing blank the D would still be on screen here, though it is gone from the
  // text.
  EXPECT_EQ(shown[1], "ABC  ");
  EXPECT_EQ(shown[2], "AB   ");
}

TEST(FieldEditor, InsertModeCarriesIntoTheNextCallWithItsCursor) {
  HeadlessConsole con;
  Screen& s = con.screen();
  // One editor serves both edits; a second one would start in overwrite mode again.
  FieldEditor editor(con);
  con.AddKey(kIns);
  con.AddKey(kTab);
  s.SetColour(colours::kBright);
  // The default TabContinue of -1 lets the queued TAB end this edit.
  editor.Edit(7, 11, "X", 12);
  EXPECT_EQ(editor.insert_mode(), -1);

  std::vector<CursorState> at_wait;
  // Set only after the first edit, so entry 0 belongs to the opening of the second.
  con.on_wait = [&] { at_wait.push_back(s.Cursor()); };
  // Home ends the first-key rule; without it Y would replace AB and the result could not show that
  // Y was inserted.
  con.AddKey(kHome);
  con.AddText("Y");
  con.AddKey(kIns);  // back to overwrite: the shape changes at once
  con.AddKey(kEnter);
  const FieldEdit r = editor.Edit(7, 59, "AB", 12);
  EXPECT_EQ(r.text, "YAB");  // Y was inserted
  EXPECT_EQ(editor.insert_mode(), 0);
  ASSERT_EQ(at_wait.size(), 4u);
  EXPECT_EQ(at_wait[0].first_line, 6);  // the call opens with the underline
  EXPECT_EQ(at_wait[0].last_line, 7);
  EXPECT_EQ(at_wait[3].first_line, 0);  // after Ins: the full block
  EXPECT_EQ(at_wait[3].last_line, 7);
  EXPECT_EQ(s.Cursor().first_line, 0);  // kept on return
}

// A picture with literal cells (a phone number's hyphens): while the text
// follows the picture, a digit typed on one goes in after it; a number
// typed another way gets no hyphens.
TEST(FieldEditor, ADigitTypedOnAHyphenOfThePictureGoesInAfterIt) {
  // Has its own row type and calls the editor directly, because the Edit helper passes no picture.
  struct PictureCase {
    const char* name;
    std::string_view initial;
    int16_t insert;
    std::vector<Key> keys;
    std::string_view result;
    int beeps;
  };
  // For 6175550142 the text is 617 when the next 5 meets the hyphen cell, so "-5" goes in; the
  // same happens with "-0" at cell 7, which fills all 12 cells. In the last row nine Lefts move
  // the cursor from 12 to 3, the hyphen is stepped over, and the 9 finds no room, so the cursor
  // goes back and one beep sounds.
  const PictureCase cases[] = {
      {"ten digits", "", 0, Keys({Text("6175550142"), {kEnter}}), "617-555-0142", 0},
      {"ten digits, insert mode", "", -1, Keys({Text("6175550142"), {kEnter}}), "617-555-0142", 0},
      {"typed with hyphens", "", 0, Keys({Text("617-555-0142"), {kEnter}}), "617-555-0142", 0},
      {"after a blank no hyphen goes in", "", 0, Keys({Text("617 5550142"), {kEnter}}), "617 5550142", 0},
      {"after a letter no hyphen goes in", "", 0, Keys({Text("555X1234"), {kEnter}}), "555X1234", 0},
      {"after a bracket no hyphen goes in", "", 0, Keys({Text("(508) 55501"), {kEnter}}), "(508) 55501", 0},
      {"a hyphen of one's own elsewhere", "", 0, Keys({Text("1-508-555"), {kEnter}}), "1-508-555", 0},
      {"a short number", "", 0, Keys({Text("5550"), {kEnter}}), "555-0", 0},
      {"overwriting a number steps over its hyphens", "617-555-0142", 0, Keys({{kHome}, Text("2125550100"), {kEnter}}),
       "212-555-0100", 0},
      {"an eleventh digit finds the field full", "", 0, Keys({Text("61755501429"), {kEnter}}), "617-555-0142", 1},
      {"inserting before the hyphen of a full number is refused", "617-555-0142", -1,
       Keys({{kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft}, Text("9"), {kEnter}}), "617-555-0142", 1},
  };
  for (const PictureCase& c : cases) {
    HeadlessConsole con;
    for (Key k : c.keys) con.AddKey(k);
    con.screen().SetColour(colours::kBright);
    FieldEditor editor(con, c.insert);
    // The picture has as many characters as the field has cells, 12, so a digit after a complete
    // number is past its end and is refused for lack of room alone.
    const FieldEdit r = editor.Edit(7, 11, c.initial, 12, -1, "___-___-____");
    EXPECT_EQ(r.text, c.result) << c.name;
    EXPECT_EQ(con.BeepCount(), c.beeps) << c.name;
    // The hyphens must be on screen as well as in the text, with blanks up to the field's width.
    // No result is longer than 12, so the subtraction cannot wrap.
    EXPECT_EQ(con.screen().Text(7, 11, 12), std::string(r.text) + std::string(12 - r.text.size(), ' ')) << c.name;
  }
}

// What Enter and TAB keep is the field's rule: a rewritten text replaces the
// typed one on screen too, and a refused one keeps the edit open until the
// text is one the rule keeps, or ESC.
TEST(FieldEditor, TheLeaveRuleDecidesWhatEnterAndTabKeep) {
  // LeaveRule is a plain function pointer, so a lambda can stand in for it only while it captures
  // nothing.
  constexpr LeaveRule kUpToFour = [](std::string_view typed) -> std::optional<std::string> {
    // Tested before the length, since these six characters would otherwise be refused.
    if (typed == "ABCDEF") return "X";
    if (typed.size() > 4) return std::nullopt;
    return std::string(typed);
  };
  struct LeaveCase {
    const char* name;
    std::vector<Key> keys;
    std::string_view result;
    EditEnd end;
    int beeps;
  } cases[] = {
      {"kept as typed", Keys({Text("ABC"), {kTab}}), "ABC", EditEnd::kTab, 0},
      {"rewritten", Keys({Text("ABCDEF"), {kEnter}}), "X", EditEnd::kEnter, 0},
      {"refused, then shortened", Keys({Text("ABCDE"), {kEnter, kBack, kEnter}}), "ABCD", EditEnd::kEnter, 1},
      {"refused, then ESC", Keys({Text("ABCDE"), {kTab, kEsc}}), "OLD", EditEnd::kEscape, 1},
  };
  for (const LeaveCase& c : cases) {
    HeadlessConsole con;
    for (Key k : c.keys) con.AddKey(k);
    con.screen().SetColour(colours::kBright);
    FieldEditor editor(con);
    // The first typed letter replaces OLD, so OLD can come back only through ESC, which does not
    // ask the rule.
    const FieldEdit r = editor.Edit(7, 11, "OLD", 8, -1, {}, kUpToFour);
    EXPECT_EQ(r.text, c.result) << c.name;
    EXPECT_EQ(r.end, c.end) << c.name;
    EXPECT_EQ(con.KeysLeft(), 0u) << c.name;
    // A refusal by the rule sounds like any refused key: one beep for Enter on ABCDE, and none
    // once Backspace has made it ABCD.
    EXPECT_EQ(con.BeepCount(), c.beeps) << c.name;
    // For the rewritten text this shows X and seven blanks, which holds only if the six typed
    // letters were wiped before the shorter text was printed.
    EXPECT_EQ(con.screen().Text(7, 11, 8), std::string(r.text) + std::string(8 - r.text.size(), ' ')) << c.name;
  }
}

}  // namespace
}  // namespace orvan
