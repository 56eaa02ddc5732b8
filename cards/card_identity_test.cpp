/*
 * Checks the minted UIDs and times, what the content hash covers, and how records are paired with
 * saved entries. The pairing test runs a table of cases through MatchIdentities, where each wanted
 * number is an index into that case's entries, or -1.
 */
#include "cards/card_identity.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "cards/testing/card_fixtures.h"
#include "cards/testing/identity_entries.h"
#include "files/io_error.h"
#include "tests/support/temp_dir.h"

namespace orvan {
namespace {

using test::Entry;
using test::MakeCard;

TEST(CardIdentity, NewUidsAreRandomVersionFourUuids) {
  // The fixed 4 and the [89ab] are the version and variant bits that NewUid sets over the random
  // bytes.
  const std::regex form("urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string uid = NewUid();
    EXPECT_TRUE(std::regex_match(uid, form)) << uid;
    seen.insert(uid);
  }
  EXPECT_EQ(seen.size(), 200u);
  EXPECT_EQ(RevTime(0), "19700101T000000Z");
  EXPECT_EQ(RevTime(1706702400), "20240131T120000Z");
}

TEST(CardIdentity, TheHashIsOfTheContentsAloneNotTheRecordNumber) {
  CardRecord a = MakeCard({{kLastName, "ADAMS"}});
  CardRecord b = a;
  // Writes only the first two bytes, which the hash skips; the date below lies inside the hashed
  // part.
  b.SetRecNo(42);
  EXPECT_EQ(ContentHash(a), ContentHash(b));
  b.SetDate(kBirthYear, 1);
  EXPECT_NE(ContentHash(a), ContentHash(b));
}

// Which entry each record takes: by place and hash first, then the hash a
// write in flight replaced, then by hash anywhere.
TEST(CardIdentity, RecordsFindTheirEntries) {
  // Traced for the equal cards: entry 0 names record 3 and entry 1 names record 1, so both are
  // used in the first pass and record 2 is left with -1.
  struct Case {
    const char* what;
    std::vector<uint64_t> records;
    std::vector<IdentityEntry> entries;
    std::vector<int> want;
  } cases[] = {
      {"in place", {10, 20, 30}, {Entry(1, "a", 10), Entry(2, "b", 20), Entry(3, "c", 30)}, {0, 1, 2}},
      {"rewritten in another order, side file not",
       {30, 10},
       {Entry(1, "a", 10), Entry(2, "b", 20), Entry(3, "c", 30)},
       {2, 0}},
      {"an edit killed before its record was written", {10, 20}, {Entry(1, "a", 10), Entry(2, "b", 21, 20)}, {0, 1}},
      {"an edit killed after its record was written", {10, 21}, {Entry(1, "a", 10), Entry(2, "b", 21, 20)}, {0, 1}},
      {"an edit of a card that moved", {21, 10}, {Entry(1, "a", 10), Entry(2, "b", 21, 20)}, {1, 0}},
      {"equal cards each take one entry, their own place first",
       {7, 7, 7},
       {Entry(3, "c", 7), Entry(1, "a", 7)},
       {1, -1, 0}},
      {"contents no entry knows", {99}, {Entry(1, "a", 10)}, {-1}},
      {"an exact hash beats an old one elsewhere", {20, 20}, {Entry(1, "a", 21, 20), Entry(2, "b", 20)}, {0, 1}},
      {"no entries", {1, 2}, {}, {-1, -1}},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchIdentities(c.records, c.entries), c.want) << c.what;
}

}  // namespace
}  // namespace orvan
