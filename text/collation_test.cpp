#include "text/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text/cp437.h"

namespace orvan {
namespace {

struct Name {
  std::string last, first;  // code page 437
};

std::vector<Name> Sorted(std::vector<Name> names) {
  std::stable_sort(names.begin(), names.end(), [](const Name& a, const Name& b) {
    return CollationKey({a.last, a.first}) < CollationKey({b.last, b.first});
  });
  return names;
}

// Each list is in the order a person expects; every shuffle must sort back
// to it.
TEST(Collation, NamesSortAsAPersonExpects) {
  const std::vector<std::vector<const char*>> lists = {
      // Accented letters with their plain ones, not after z as their bytes would.
      {"Adams", "Ångström", "Eaton", "Éclair", "Edwards", "Nuñez", "Nunn", "Zorn"},
      // The accent only breaks a tie of the letters.
      {"Mueller", "Muller", "Müller", "Mullins"},
      // Capitals with small letters; small first when only case differs.
      {"de Vries", "De Vries", "DE VRIES", "Dean"},
      // Punctuation passed over, a blank before any letter.
      {"O'Brien", "Obst", "Smith-Jones", "Smithson", "Van Dyke", "Vance"},
      // Æ as AE, ß as ss, digits before letters.
      {"3M", "Aebi", "Æsop", "Aesquire", "Strasse", "Straße", "Strasser"},
  };
  for (const auto& list : lists) {
    std::vector<Name> expected;
    for (const char* n : list) expected.push_back({Cp437FromUtf8(n), ""});
    std::vector<Name> shuffled = expected;
    std::mt19937 rng(7);
    for (int round = 0; round < 5; ++round) {
      std::shuffle(shuffled.begin(), shuffled.end(), rng);
      std::vector<Name> got = Sorted(shuffled);
      for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].last, expected[i].last) << list[0] << " list, place " << i;
    }
  }
}

TEST(Collation, LastNameThenFirstNameAccentsLast) {
  // The letters of both names decide before any accent: Müller, Anna comes
  // before Muller, Zoe.
  const std::vector<Name> expected = {{"M\x81ller", "Anna"}, {"Muller", "Zoe"}, {"Smith", ""},
                                      {"Smith", "Ann"},      {"Smith", "Anne"}, {"Smithe", "Al"}};
  std::vector<Name> reversed(expected.rbegin(), expected.rend());
  std::vector<Name> got = Sorted(reversed);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].last, expected[i].last) << i;
    EXPECT_EQ(got[i].first, expected[i].first) << i;
  }
}

TEST(Collation, BlanksAndZeroBytesAtTheEndsDoNotCount) {
  const std::string plain = CollationKey({"Smith", "John"});
  EXPECT_EQ(CollationKey({"Smith           ", "John          "}), plain);
  EXPECT_EQ(CollationKey({std::string("Smith\0\0\0", 8), std::string("  John\0", 7)}), plain);
  EXPECT_EQ(CollationKey({"Smith\xFF", "John"}), plain);
  // Names of nothing but blanks are empty, and empty sorts first.
  EXPECT_EQ(CollationKey({std::string(16, '\0'), "    "}), CollationKey({"", ""}));
  EXPECT_LT(CollationKey({"", ""}), CollationKey({"A", ""}));
  // Two texts that differ only in a byte never compare equal.
  EXPECT_NE(CollationKey({"O'Brien", ""}), CollationKey({"OBrien", ""}));
}

TEST(Collation, EveryByteHasAPlace) {
  // A strict order over all 256 one-byte texts: no two equal, and the keys
  // sort without a cycle (std::sort would break on an inconsistent order).
  std::vector<std::string> keys;
  for (int b = 1; b < 256; ++b)
    if (b != ' ' && b != 0xFF) keys.push_back(CollationKey({std::string(1, static_cast<char>(b))}));
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

}  // namespace
}  // namespace orvan
