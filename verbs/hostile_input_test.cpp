#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "cards/testing/card_fixtures.h"
#include "files/files.h"
#include "formats/card_export.h"
#include "formats/csv_columns.h"
#include "tests/support/temp_dir.h"
#include "text/utf8.h"
#include "transfers/import.h"
#include "verbs/testing/cards_run.h"
#include "verbs/testing/round_trip_cards.h"

namespace orvan::verbs {
namespace {

using namespace formats;
using namespace transfers;

using cards_test::Cards;
using cards_test::Field;
using cards_test::Fixture;
using cards_test::Result;
using test::CardFileBytes;
using test::MakeCard;
using test::RecordsOf;
using test::TempDir;

// Inputs that must never crash, hang or reach the card file.
TEST(ExchangeHostileInput, NeverTouchesTheCardFile) {
  TempDir dir, src;
  std::string noise;
  uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1103515245 + 12345;
    noise.push_back(static_cast<char>(x >> 24));
  }
  const std::string long_line(100u << 20, 'A');
  std::string deep = "BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:x\r\n";
  for (int i = 0; i < 300000; ++i) deep += " y\r\n";
  deep += "END:VCARD\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    const char* format;
    const char* says;
  } cases[] = {
      {"noise.vcf", noise, "vcard", "no cards found; nothing imported"},
      {"noise.csv", noise, "csv", "nothing imported"},
      {"line.vcf", "BEGIN:VCARD\r\nNOTE:" + long_line + "\r\nEND:VCARD\r\nBEGIN:VCARD\r\n" + long_line, "vcard",
       "no card gives a field of the card a value"},
      {"line.csv", "LastName\r\n\"" + long_line + "\"\r\n", "csv", "a field longer than 65536 bytes"},
      {"deep.vcf", deep, "vcard", "no card gives a field of the card a value"},
      {"utf8.vcf", "BEGIN:VCARD\r\nN:\xff\xfe\xc3;\xe2\x82;\xed\xa0\x80\xf4\x90\x80\x80\r\nEND:VCARD\r\n", "vcard",
       "no card would fit"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    src.Write(c.name, c.bytes);
    // A full card file: whatever reads as a card must be refused, never written.
    std::vector<CardRecord> full(126, MakeCard({{kLastName, "Keep"}}));
    dir.Write(kCardFileName, CardFileBytes(full));
    const std::string full_bytes = dir.Read(kCardFileName);
    Result r = Cards({"--dir", dir.path(), "import", "--keep-duplicates", "--format", c.format, src.File(c.name)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err.substr(0, 2000);
    EXPECT_EQ(dir.Read(kCardFileName), full_bytes);
    EXPECT_FALSE(dir.Exists(kTempFileName));
  }
}

// A control character a terminal would act on, other than the line ends of
// the report itself; "" when there is none.
std::string ControlIn(const std::string& text) {
  bool invalid = false;
  for (char32_t ch : DecodeUtf8(text, &invalid))
    if ((ch < 0x20 && ch != '\n') || (ch >= 0x7F && ch <= 0x9F)) return "U+" + std::to_string(ch);
  return invalid ? "invalid UTF-8" : "";
}

// What a file names reaches the terminal only with its control characters
// shown: a card's name, a property's group and types, a value, a column.
TEST(ExchangeHostileInput, ControlCharactersOfTheInputAreShownNotSent) {
  TempDir dir, src;
  src.Write("esc.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\n"
            "FN:Eve\x1b]0;owned\x07\r\n"
            "N:Eve;;;;\r\n"
            "\x1b[41mX.EMAIL;TYPE=\x1b[2J:e@example.com\r\n"
            "NOTE:\xc2\x9b"
            "2J\x1b]52;c;aGk=\x07\x9b\r\n"
            "END:VCARD\r\n");
  src.Write("esc.csv", "LastName,\x1b[31mColumn\r\n\x1b[5mSmith,\x1b]0;t\x07\r\n");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> shown;
  } cases[] = {
      {{"import", "--dry-run", src.File("esc.vcf")}, {"FN \"Eve^[]0;owned^G\" not kept"}},
      {{"import", src.File("esc.vcf")},
       {"card 1 (Eve): NOTE kept as", "FN \"Eve^[]0;owned^G\" not kept", "U+001B as ?"}},
      {{"import", src.File("esc.csv")},
       {"card 1 (?[5mSmith): LastName kept as \"?[5mSmith\" (no code page 437 form: U+001B as ?); not kept: "
        "^[[31mColumn"}},
      {{"\x1b[2Jfrobnicate"}, {"unknown verb ^[[2Jfrobnicate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> args = {"--dir", dir.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Cards(args);
    EXPECT_EQ(ControlIn(r.err), "") << r.err;
    EXPECT_EQ(ControlIn(r.out), "") << r.out;
    for (const std::string& text : c.shown)
      EXPECT_NE(r.err.find(text), std::string::npos) << text << "\nin:\n" << r.err;
  }
}

}  // namespace
}  // namespace orvan::verbs
