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

// Megabytes of junk lines make a report of a few hundred notes and a count,
// not a note per line: through import and list alike, standard error stays
// a few pages and no line of it grows with the input.
TEST(ExchangeHostileInput, JunkLinesMakeAShortReport) {
  std::string in_card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:JUNK;;;;\r\n", outside;
  while (in_card.size() < (4u << 20)) in_card += "no colon on this line of junk\r\n";
  in_card += "END:VCARD\r\n";
  while (outside.size() < (4u << 20)) outside += "no card around this line of junk\r\n";
  outside += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:OUT;;;;\r\nEND:VCARD\r\n";
  std::string wide = "First Name,Last Name\r\n";
  for (int row = 0; row < 2000; ++row) {
    wide += "Ann,WIDE" + std::to_string(row);
    for (int f = 0; f < 300; ++f) wide += ",x";
    wide += "\r\n";
  }
  struct Case {
    const char* name;
    const std::string& bytes;
    const char* count;  // the line that stands for the rest
  } cases[] = {
      {"in-card.vcf", in_card, "more lines not read"},
      {"outside.vcf", outside, "more lines outside BEGIN:VCARD and END:VCARD, ignored"},
      {"wide.csv", wide, "more rows of more than 256 fields; the rest of each not read"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write(c.name, c.bytes);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--dir", dir.path(), "list", dir.File(c.name)},
          {"--dir", dir.path(), "import", "--dry-run", "--first", "5", dir.File(c.name)}}) {
      const Result r = Cards(args);
      SCOPED_TRACE(std::string(c.name) + " " + args[2]);
      EXPECT_LT(r.err.size(), 64u * 1024) << r.err.substr(0, 2000);
      size_t longest = 0;
      for (size_t at = 0; at < r.err.size();) {
        const size_t end = std::min(r.err.find('\n', at), r.err.size());
        longest = std::max(longest, end - at);
        at = end + 1;
      }
      EXPECT_LT(longest, 32u * 1024);
      if (args[2] == "import") {
        EXPECT_NE(r.err.find(c.count), std::string::npos) << r.err.substr(0, 2000);
      }
    }
  }
}

}  // namespace
}  // namespace orvan::verbs
