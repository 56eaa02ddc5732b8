/*
 * Drives PickField with queued keys on a headless console and checks the field index it returns,
 * its silence and the cursor it leaves behind. The table test covers which keys count and how TAB
 * wraps; the second test records where the cursor stands at each wait for a key.
 */
#include "sort/field_picker.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "form/card_form.h"
#include "terminal/headless_console.h"
#include "terminal/testing/key_lists.h"

namespace orvan {
namespace {

using test::AddKeys;
using test::Tabs;
using test::Then;

const Key kTab = Key::Char(keys::kTab);
const Key kEnter = Key::Char(keys::kEnter);

TEST(PickField, OnlyTabAndEnterCount) {
  const struct {
    const char* what;
    std::vector<Key> keys;
    int16_t field;
  } cases[] = {
      {"ENTER at once", {kEnter}, kHomePhone},
      {"two TABs", Then(Tabs(2), {kEnter}), kLastName},
      {"seventeen TABs reach the last field", Then(Tabs(17), {kEnter}), kInformation},
      {"eighteen TABs wrap past the end marker", Then(Tabs(18), {kEnter}), kHomePhone},
      {"nineteen TABs", Then(Tabs(19), {kEnter}), kWorkPhone},
      {"letters, ESC, Backspace, arrows, Shift-TAB ignored",
       {Key::Char('a'), Key::Char('Q'), Key::Char(keys::kEsc), Key::Char(keys::kBackspace), Key::Ext(keys::kUp),
        Key::Ext(keys::kLeft), Key::Ext(keys::kShiftTab), kTab, Key::Char(' '), kEnter},
       kWorkPhone},
      // The scan code of an extended key is never taken for a character,
      // even when it has the code of TAB or ENTER.
      {"both bytes of an extended key ignored",
       {Key::Ext(keys::kTab), Key::Ext(keys::kEnter), kTab, kEnter},
       kWorkPhone},
  };
  for (const auto& c : cases) {
    HeadlessConsole con;
    AddKeys(con, c.keys);
    EXPECT_EQ(PickField(con), c.field) << c.what;
    // An empty queue proves that the last ENTER ended the pick. If scan codes counted as
    // characters, the final case would step to field 1 on the extended TAB and return on the
    // extended ENTER, giving the expected field but leaving two keys unread.
    EXPECT_EQ(con.KeysLeft(), 0u) << c.what;
    EXPECT_TRUE(con.sounds().empty()) << c.what;
    EXPECT_FALSE(con.screen().Cursor().visible) << c.what;
  }
}

TEST(PickField, CursorWalksTheFormInOrderAndWrapsAround) {
  HeadlessConsole con;
  AddKeys(con, Then(Tabs(18), {kEnter}));
  std::vector<std::pair<int, int>> seen;
  // The hook must be in place before PickField runs. Eighteen TABs and an ENTER make nineteen
  // waits, one for each field and one more after the wrap.
  con.on_wait = [&] {
    CursorState c = con.screen().Cursor();
    EXPECT_TRUE(c.visible);
    seen.emplace_back(c.row, c.col);
  };
  PickField(con);
  std::vector<std::pair<int, int>> expected;
  for (int f = 0; f < kFieldCount; ++f) expected.emplace_back(FieldTable[f].row, FieldTable[f].col);
  expected.emplace_back(7, 11);  // back at the home phone
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace orvan
