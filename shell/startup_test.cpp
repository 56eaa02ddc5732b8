#include <gtest/gtest.h>

#include "tests/harness.h"

namespace orvan::test {
namespace {

TEST(StartUp, FirstRunSeedsAnEmptyCardFile) {
  Session s;
  s.con.AddText(" ");
  s.con.AddKey(Key::Char(27));  // ESC at the start-up choice
  s.con.AddText(" ");           // a key at the farewell screen
  ASSERT_EQ(s.Run(), 0);
  std::string rec = s.dir.Read("DBASE-01.REC");
  ASSERT_EQ(rec.size(), kRecordSize);
  EXPECT_EQ(rec[0], 1);
  EXPECT_EQ(rec[1], 0);
  EXPECT_EQ(rec.find_first_not_of('\0', 2), std::string::npos);
  EXPECT_EQ(s.dir.Read("FILE-NUM.DAT"), " 0 \r\n");
}

}  // namespace
}  // namespace orvan::test
