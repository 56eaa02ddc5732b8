// The program on the card files that orvan-cards import wrote.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "exchange/command.h"
#include "tests/harness.h"

namespace orvan::test {
namespace {

// The expectation puts the command's error output in the test log; the status is returned so that
// the caller can stop there.
int Import(const TempDir& dir, const std::string& file) {
  std::ostringstream out, err;
  const int status = exchange::RunCommand({"--dir", dir.path(), "import", file}, out, err);
  EXPECT_EQ(status, 0) << err.str();
  return status;
}

TEST(ImportedCards, TheProgramShowsThem) {
  TempDir dir;
  ASSERT_EQ(Import(dir, std::string(ORVAN_SOURCE_DIR) + "/exchange/testdata/qp21.vcf"), 0);
  // The session has a folder of its own, so only the card records cross over, not the counter.
  Session s(RecordsOf(dir.Read(kCardFileName)));
  AddStartKeys(s.con);
  s.Run();
  EXPECT_EQ(s.program().deck.CardCount(), 2);
  // In code page 437 the bytes 0x81 and 0x94 are ü and ö, so the names read Müller and Jörg.
  EXPECT_TRUE(ShowsAt(s.screen(), 10, 13, "M\x81ller"));
  EXPECT_TRUE(ShowsAt(s.screen(), 10, 39, "J\x94rg"));
  EXPECT_TRUE(ShowsAt(s.screen(), 7, 11, "555-201-3344"));
}

TEST(ImportedCards, AFileFilledToTheLoadLimitLoadsWhole) {
  TempDir dir, src;
  std::vector<CardRecord> have;
  // The CSV's first row is its heading, so it adds two cards: 124 + 2 = 126, and one more would be
  // too many to load.
  for (int n = 0; n < 124; ++n) have.push_back(MakeCard({{kLastName, "Have" + std::to_string(n)}}));
  dir.Write(kCardFileName, CardFileBytes(have));
  dir.Write(kCounterFileName, " 124 \r\n");
  src.Write("two.csv", "LastName\r\nA\r\nB\r\n");
  ASSERT_EQ(Import(dir, src.File("two.csv")), 0);
  Session s(RecordsOf(dir.Read(kCardFileName)));
  AddStartKeys(s.con);
  s.Run();
  EXPECT_EQ(s.program().deck.CardCount(), 126);
}

}  // namespace
}  // namespace orvan::test
