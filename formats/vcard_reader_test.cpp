/*
 * Runs VcardReader over files held in string streams and checks what Next leaves in a VcardEntry,
 * passing raw values to DecodeText where their encoding matters. The tests cover the size bounds,
 * the unfolding and parameters, and soft breaks that have nothing to join. Two of them reuse one
 * VcardEntry from card to card, so their checks also depend on Next starting it afresh.
 */
#include "formats/vcard_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "formats/card_import.h"
#include "formats/text_convert.h"

namespace orvan::formats {
namespace {

TEST(ExchangeHostileInput, ReaderBoundsWhatItKeeps) {
  std::string deep = "BEGIN:VCARD\r\nNOTE:x\r\n";
  // Each fold adds one byte once its leading space is gone, so the line unfolds to 6 + 200000 =
  // 200006 bytes, well past kMaxLine.
  for (int i = 0; i < 200000; ++i) deep += " y\r\n";
  deep += "TEL:1\r\nEND:VCARD\r\n";
  std::istringstream in(deep);
  VcardReader reader(in);
  VcardEntry e;
  ASSERT_TRUE(reader.Next(e));
  ASSERT_EQ(e.properties.size(), 1u) << "the over-long NOTE is left out, TEL is read";
  EXPECT_EQ(e.properties[0].name, "TEL");
  ASSERT_EQ(e.notes.size(), 1u);
  EXPECT_NE(e.notes[0].find("NOTE longer than 65536 bytes, not read"), std::string::npos);
  EXPECT_FALSE(reader.Next(e));

  // A card of junk lines: a few hundred notes on them, then their count,
  // and one line of the report for them all.
  std::string junk = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:JUNK;;;;\r\n";
  for (int i = 0; i < 20000; ++i) junk += "no colon here\r\n";
  junk += "END:VCARD\r\n";
  std::istringstream junk_in(junk);
  VcardReader junk_reader(junk_in);
  ASSERT_TRUE(junk_reader.Next(e));
  // 300 single notes and the count, which here reads "and 19700 more lines not read". The note
  // left in e by the first card must be gone, or the size would be 302.
  ASSERT_EQ(e.notes.size(), VcardReader::kMaxLineNotes + 1);
  EXPECT_EQ(e.notes.back(), "and " + std::to_string(20000 - VcardReader::kMaxLineNotes) + " more lines not read");
}

TEST(ExchangeVcardReader, UnfoldsAndKeepsParametersOfEveryVersion) {
  std::istringstream in(
      "\xEF\xBB\xBF"
      "begin:vcard\n"
      "item2.tel;type=\"home,voice\";VALUE=uri:tel:+1-555\n"
      " -0100\n"
      "TEL;WORK;FAX;ENCODING=QUOTED-PRINTABLE:5=\r\n"
      "55\r\n"
      "NOTE;LANGUAGE=en:a\\, b\\; c\\n\\\\\r\n"
      "END:VCARD\r\n");
  VcardReader reader(in);
  VcardEntry e;
  ASSERT_TRUE(reader.Next(e));
  ASSERT_EQ(e.properties.size(), 3u);
  const VcardProperty& tel = e.properties[0];
  EXPECT_EQ(tel.group, "item2");
  EXPECT_EQ(tel.name, "TEL");
  EXPECT_TRUE(tel.HasType("HOME"));
  EXPECT_TRUE(tel.HasType("voice"));
  // Unfolding drops the line end and one space, so "tel:+1-555" and "-0100" meet with nothing
  // between them.
  EXPECT_EQ(tel.value, "tel:+1-555-0100");
  EXPECT_TRUE(e.properties[1].HasType("fax"));
  // The line after "5=" has no leading space: it is the soft break that joins it, giving "555".
  EXPECT_EQ(DecodeText(e.properties[1], e.properties[1].value).utf8, "555");
  EXPECT_EQ(DecodeText(e.properties[2], e.properties[2].value).utf8, "a, b; c\n\\");
  EXPECT_TRUE(e.notes.empty());
  EXPECT_FALSE(reader.Next(e));
}

// A quoted-printable soft break with nothing after it in the value: the
// '=' is dropped, and END:VCARD or BEGIN:VCARD after it stays a line of its own.
TEST(ExchangeVcardReader, ASoftBreakAtTheEndOfAValueBreaksNothing) {
  // Two soft breaks: the first joins "abc" to "def", the last has no text to join.
  const std::string note = "NOTE;ENCODING=QUOTED-PRINTABLE:abc=\r\ndef=";
  struct Case {
    const char* name;
    std::string file;
    size_t cards;
  } cases[] = {
      {"at the end of the file", "BEGIN:VCARD\r\n" + note, 1},
      {"at the end of the file after a line end", "BEGIN:VCARD\r\n" + note + "\r\n", 1},
      {"before END:VCARD", "BEGIN:VCARD\r\n" + note + "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:Next;;;;\r\nEND:VCARD\r\n", 2},
      {"before end:vcard in LF lines", "BEGIN:VCARD\n" + note + "\nend:vcard\nBEGIN:VCARD\nN:Next;;;;\nEND:VCARD\n", 2},
      {"before the next BEGIN:VCARD", "BEGIN:VCARD\r\n" + note + "\r\nBEGIN:VCARD\r\nN:Next;;;;\r\nEND:VCARD\r\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.file);
    VcardReader reader(in);
    VcardEntry e;
    // The first two files stop without END:VCARD and the last runs into another BEGIN:VCARD; the
    // card begun must be returned all the same.
    ASSERT_TRUE(reader.Next(e));
    ASSERT_EQ(e.properties.size(), 1u);
    EXPECT_EQ(DecodeText(e.properties[0], e.properties[0].value).utf8, "abcdef");
    size_t cards = 1;
    while (reader.Next(e)) {
      ++cards;
      ASSERT_EQ(e.properties.size(), 1u);
      EXPECT_EQ(e.properties[0].value, "Next;;;;");
    }
    EXPECT_EQ(cards, c.cards);
    EXPECT_TRUE(reader.OutsideNotes().empty());
  }
}

}  // namespace
}  // namespace orvan::formats
