// Telephone numbers typed into the card form as people write them: a North
// American number is kept as NNN-NNN-NNNN whatever its brackets, dots, blanks
// and country code; any other number stays exactly as typed. Each form goes
// through the real editor into both phone fields, and the record on disk is
// read back.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/harness.h"

namespace orvan::test {
namespace {

constexpr size_t kHomePhoneAt = 2, kWorkPhoneAt = 14, kPhoneWidth = 12;

// The phone fields of record 1 of DBASE-01.REC, as bytes.
std::string PhoneBytes(Session& s, size_t at) { return s.dir.Read("DBASE-01.REC").substr(at, kPhoneWidth); }

std::string Padded(std::string_view text) { return std::string(text) + std::string(kPhoneWidth - text.size(), ' '); }

TEST(PhoneTyping, NorthAmericanNumbersAreKeptAsTheCardWritesThemAndOthersAsTyped) {
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"(508) 555-0191", "508-555-0191"},
      {"+1 508 555 0191", "508-555-0191"},
      {"+1 (508) 555-0191", "508-555-0191"},
      {"1-508-555-0191", "508-555-0191"},
      {"1 508 555 0191", "508-555-0191"},
      {"508.555.0191", "508-555-0191"},
      {"508 555 0191", "508-555-0191"},
      {"5085550191", "508-555-0191"},
      {"15085550191", "508-555-0191"},
      {"+15085550191", "508-555-0191"},
      // Not North American: as typed, never cut or given hyphens.
      // Digits and hyphens alone take the form's hyphens as they are typed,
      // so that what is kept is what the card shows.
      {"555-0123", "555-012-3"},
      {"5550123", "555-012-3"},
      {"0701234567", "070-123-4567"},
      {"+46701234567", "+46701234567"},
      {"(508) 555-01", "(508) 555-01"},
      {"508 555 01", "508 555 01"},
      {"EXT 42", "EXT 42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Session s({MakeCard({{kLastName, "SMITH"}, {kHomePhone, "111-111-1111"}, {kWorkPhone, "222-222-2222"}})});
    AddStartKeys(s.con);
    s.con.AddText("E");
    s.con.AddText(c.typed);  // home phone
    s.con.AddText("\t");
    s.con.AddText(c.typed);  // work phone
    s.con.AddText("\r");
    EXPECT_EQ(s.Run(), std::nullopt);  // back at the card screen
    EXPECT_EQ(PhoneBytes(s, kHomePhoneAt), Padded(c.kept));
    EXPECT_EQ(PhoneBytes(s, kWorkPhoneAt), Padded(c.kept));
    EXPECT_EQ(s.con.BeepCount(), 0);
    // The card screen shows what was kept, with nothing of the typed text
    // left behind the fields.
    EXPECT_EQ(s.screen().Text(7, 11, 18).substr(kPhoneWidth), std::string(6, ' '));
    EXPECT_EQ(s.screen().Text(7, 59, 17).substr(kPhoneWidth), std::string(5, ' '));
  }
}

// A number too long for the field and not North American cannot be kept
// whole: Enter and TAB beep and the edit stays open, so that nothing is cut;
// ESC leaves the number that was there.
TEST(PhoneTyping, ALongerNumberThatIsNotNorthAmericanIsRefusedNotCut) {
  Session s({MakeCard({{kLastName, "SMITH"}, {kHomePhone, "111-111-1111"}})});
  AddStartKeys(s.con);
  s.con.AddText("E+44 20 7946 0958\t\r");  // TAB and Enter refused
  s.con.AddKey(Key::Char(27));             // ESC: the home phone as it was
  s.con.AddText("+46 70 123 45 67\r\b\b\b\b\b\b\b\b\b\r");  // shortened to fit: kept as typed
  EXPECT_EQ(s.Run(), std::nullopt);
  EXPECT_EQ(s.con.BeepCount(), 3);
  EXPECT_EQ(PhoneBytes(s, kHomePhoneAt), Padded("111-111-1111"));
  EXPECT_EQ(PhoneBytes(s, kWorkPhoneAt), Padded("+46 70 "));
}

}  // namespace
}  // namespace orvan::test
