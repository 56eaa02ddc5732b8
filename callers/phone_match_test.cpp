#include "callers/phone_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "callers/caller_names.h"
#include "cards/testing/card_fixtures.h"

namespace orvan::test {
namespace {

using callers::FindCaller;

struct Person {
  const char* last;
  const char* first;
  const char* home;
  const char* work;
  const char* information = "";
};

std::vector<CardRecord> CardsOf(const std::vector<Person>& people) {
  std::vector<CardRecord> cards;
  for (const Person& p : people)
    cards.push_back(MakeCard({{kLastName, p.last},
                              {kFirstName, p.first},
                              {kHomePhone, p.home},
                              {kWorkPhone, p.work},
                              {kInformation, p.information}}));
  return cards;
}

// The answers to a caller as who prints them, one per match.
std::vector<std::string> Who(std::string_view number, const std::vector<CardRecord>& cards, const std::string& region) {
  std::vector<std::string> lines;
  for (const callers::CallerMatch& m : FindCaller(number, cards, region).matches)
    lines.push_back(callers::MatchText(cards[m.card], m.place));
  return lines;
}

// The stored forms of each region: numbers as typed on the card, whole and
// with a +, and local numbers without their area code.
const std::map<std::string, std::vector<Person>> kCardsOfRegion = {
    {"US",
     {
         {"SMITH", "JOHN", "617-555-0142", "212-555-0100"},
         {"JONES", "MARY", "555-0199", ""},  // local, in the area of most numbers (617)
         {"DOE", "JANE", "617-555-0123", "+16175550188"},
         {"BROWN", "AL", "555-0111", "212-555-0122"},  // local, in the area of its work number
         {"WHITE", "ANN", "617-555-0199", ""},
         {"KLEIN", "UWE", "+4930123456", ""},
         {"NOTE", "", "", "", "CALL 617-555-0177 AFTER SIX"},
     }},
    {"GB",
     {
         {"HOLMES", "S", "020 79460018", ""},
         {"HUDSON", "M", "020 79460055", "0161 4960000"},
         {"LESTRADE", "G", "7946 0321", ""},
         {"WATSON", "J", "+16175550142", ""},
     }},
    {"DE",
     {
         {"MUELLER", "HANS", "030 12345678", "+4989123456"},
         {"SCHMIDT", "EVA", "87654321", "030 5550100"},
         {"KLEIN", "UWE", "+4930123456", ""},
     }},
    {"SE",
     {
         {"ANDERSSON", "LARS", "08-12345678", "+46812345600"},
         {"LARSSON", "KARIN", "123 45 67", "08-7654321"},
         {"NILSSON", "NILS", "0123-456 78", ""},
     }},
};

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ThreadCpuMs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Case {
  const char* region;
  const char* caller;  // as written by a softphone, a modem or a person
  std::vector<std::string> who;
};

TEST(FindCaller, EveryWrittenFormFindsTheStoredFormsOfItsRegion) {
  const Case cases[] = {
      {"US", "(617) 555-0142", {"SMITH, JOHN (home)"}},
      {"US", "617.555.0142", {"SMITH, JOHN (home)"}},
      {"US", "+1 617 555 0142", {"SMITH, JOHN (home)"}},
      {"US", "16175550142", {"SMITH, JOHN (home)"}},
      {"US", "617-555-0142", {"SMITH, JOHN (home)"}},
      {"US", "6175550142", {"SMITH, JOHN (home)"}},
      {"US", "tel:+1-212-555-0100", {"SMITH, JOHN (work)"}},
      {"US", "sip:+12125550100@pbx.example.com;user=phone", {"SMITH, JOHN (work)"}},
      {"US", "(617) 555-0188", {"DOE, JANE (work)"}},
      // Exact first: WHITE's number itself, then JONES's local one.
      {"US", "617 555 0199", {"WHITE, ANN (home)", "JONES, MARY (home)"}},
      {"US", "212-555-0199", {}},
      {"US", "212-555-0111", {"BROWN, AL (home)"}},
      {"US", "617-555-0111", {}},
      {"US", "011 49 30 123456", {"KLEIN, UWE (home)"}},
      {"US", "+49 30 123456", {"KLEIN, UWE (home)"}},
      {"US", "617-555-0177", {}},  // only in INFORMATION
      {"US", "617-555-0100", {}},
      {"GB", "020 7946 0018", {"HOLMES, S (home)"}},
      {"GB", "+44 20 7946 0018", {"HOLMES, S (home)"}},
      {"GB", "+44 (0)20 7946 0018", {"HOLMES, S (home)"}},
      {"GB", "00442079460018", {"HOLMES, S (home)"}},
      {"GB", "020 7946 0321", {"LESTRADE, G (home)"}},
      {"GB", "0161 496 0321", {}},
      {"GB", "001 617 555 0142", {"WATSON, J (home)"}},
      {"GB", "617 555 0142", {}},  // a British number here
      {"DE", "030 12345678", {"MUELLER, HANS (home)"}},
      {"DE", "+49 30 12345678", {"MUELLER, HANS (home)"}},
      {"DE", "0049 30 12345678", {"MUELLER, HANS (home)"}},
      {"DE", "030/12345678", {"MUELLER, HANS (home)"}},
      {"DE", "089 123456", {"MUELLER, HANS (work)"}},
      {"DE", "030 87654321", {"SCHMIDT, EVA (home)"}},
      {"DE", "089 87654321", {}},
      {"DE", "030 123456", {"KLEIN, UWE (home)"}},
      {"SE", "08-123 456 78", {"ANDERSSON, LARS (home)"}},
      {"SE", "+46 8 123 456 78", {"ANDERSSON, LARS (home)"}},
      {"SE", "0046812345678", {"ANDERSSON, LARS (home)"}},
      {"SE", "08-123 456 00", {"ANDERSSON, LARS (work)"}},
      {"SE", "08-123 45 67", {"LARSSON, KARIN (home)"}},
      {"SE", "031-123 45 67", {}},
      {"SE", "0123 45678", {"NILSSON, NILS (home)"}},
  };
  for (const Case& c : cases) {
    const std::vector<CardRecord> cards = CardsOf(kCardsOfRegion.at(c.region));
    const callers::CallerLookup found = FindCaller(c.caller, cards, c.region);
    EXPECT_TRUE(found.is_number) << c.region << " " << c.caller;
    EXPECT_EQ(Who(c.caller, cards, c.region), c.who) << c.region << " " << c.caller;
  }
}

TEST(FindCaller, ALocalNumberMatchesNothingWhereItsAreaIsNotPlain) {
  // Whole numbers in two areas, one each: neither has more than half.
  const std::vector<CardRecord> tie = CardsOf({
      {"A", "", "617-555-0100", ""},
      {"B", "", "212-555-0100", ""},
      {"LOCAL", "", "555-0142", ""},
  });
  EXPECT_EQ(Who("617-555-0142", tie, "US"), std::vector<std::string>{});
  EXPECT_EQ(Who("212-555-0142", tie, "US"), std::vector<std::string>{});
  // No whole number at all.
  const std::vector<CardRecord> alone = CardsOf({{"LOCAL", "", "555-0142", ""}});
  EXPECT_EQ(Who("617-555-0142", alone, "US"), std::vector<std::string>{});
  // The card's own other number outweighs the rest of the cards.
  const std::vector<CardRecord> own = CardsOf({
      {"A", "", "617-555-0100", "617-555-0101"},
      {"LOCAL", "", "555-0142", "212-555-0199"},
  });
  EXPECT_EQ(Who("617-555-0142", own, "US"), std::vector<std::string>{});
  EXPECT_EQ(Who("212-555-0142", own, "US"), std::vector<std::string>{"LOCAL (home)"});
}

TEST(FindCaller, BothNumbersOfACardAndCardsWithoutANameAreAllTold) {
  const std::vector<CardRecord> cards = CardsOf({
      {"SMITH", "JOHN", "617-555-0142", "617-555-0142"},
      {"", "", "", "(617)5550142"},
  });
  EXPECT_EQ(Who("6175550142", cards, "US"),
            (std::vector<std::string>{"SMITH, JOHN (home)", "SMITH, JOHN (work)", "(NO NAME) (work)"}));
}

TEST(FindCaller, TextThatIsNoNumberIsSaidSo) {
  const std::vector<CardRecord> cards = CardsOf(kCardsOfRegion.at("US"));
  for (const char* text : {"", "abc", "+", "sip:alice@example.com"})
    EXPECT_FALSE(FindCaller(text, cards, "US").is_number) << text;
}

// A lookup on a full card file (126 cards, 252 numbers, local numbers
// among them, so that the area every card gives is worked out), timed in
// the process.
TEST(FindCaller, ALookupOnAFullCardFileTakesUnderTwentyMilliseconds) {
  std::vector<CardRecord> cards;
  for (int n = 0; n < 126; ++n) {
    char home[16], work[16], last[16];
    std::snprintf(home, sizeof home, n % 9 == 0 ? "555-%04d" : "617-555-%04d", 1000 + n);
    std::snprintf(work, sizeof work, "%03d-555-%04d", 201 + n % 50, 2000 + n);
    std::snprintf(last, sizeof last, "CARD%03d", n);
    // A card with a local number has no other: the area is the card file's.
    const bool has_work = n % 3 == 1 && n % 9 != 0;
    cards.push_back(MakeCard({{kLastName, last}, {kHomePhone, home}, {kWorkPhone, has_work ? work : ""}}));
  }
  struct Timed {
    const char* caller;
    std::vector<std::string> who;
  };
  const Timed lookups[] = {
      {"(617) 555-1001", {"CARD001 (home)"}},
      {"+1 617 555 1125", {"CARD125 (home)"}},
      {"617-555-1009", {"CARD009 (home)"}},  // a local number on the card
      {"212-555-1009", {}},
      {"202-555-2001", {"CARD001 (work)"}},
      {"617-555-9999", {}},
      {"tel:+1-250-555-2049", {"CARD049 (work)"}},
  };
  // The library's tables are loaded once a process, at its first lookup.
  const auto first = std::chrono::steady_clock::now();
  Who("617-555-0000", cards, "US");
  RecordProperty("first_lookup_ms", std::to_string(Ms(std::chrono::steady_clock::now() - first)));
  // Each lookup's own processor time, which no other load on the machine
  // adds to, and the time it took on the clock, of which the middle one.
  std::vector<double> wall;
  for (int round = 0; round < 3; ++round) {
    for (const Timed& t : lookups) {
      const auto start = std::chrono::steady_clock::now();
      const double cpu_start = ThreadCpuMs();
      const std::vector<std::string> who = Who(t.caller, cards, "US");
      const double cpu = ThreadCpuMs() - cpu_start;
      wall.push_back(Ms(std::chrono::steady_clock::now() - start));
      EXPECT_EQ(who, t.who) << t.caller;
      EXPECT_LT(cpu, 20.0) << t.caller;
    }
  }
  std::sort(wall.begin(), wall.end());
  RecordProperty("median_ms", std::to_string(wall[wall.size() / 2]));
  RecordProperty("slowest_ms", std::to_string(wall.back()));
  EXPECT_LT(wall[wall.size() / 2], 20.0) << "the middle lookup on the clock; the slowest took " << wall.back() << " ms";
}

TEST(RegionCode, TakesTheCodesOfKnownRegionsInAnyCase) {
  EXPECT_EQ(callers::RegionCode("gb"), "GB");
  EXPECT_EQ(callers::RegionCode("SE"), "SE");
  for (const char* bad : {"", "G", "GBR", "ZZ", "1A", "001"}) EXPECT_EQ(callers::RegionCode(bad), std::nullopt) << bad;
}

TEST(LocaleRegion, TheFirstOfLcAllLcTelephoneAndLangThatNamesATerritory) {
  struct LocaleCase {
    std::map<std::string, std::string> env;
    const char* region;
  };
  const LocaleCase cases[] = {
      {{}, "US"},
      {{{"LANG", "en_GB.UTF-8"}}, "GB"},
      {{{"LANG", "en_GB.UTF-8"}, {"LC_TELEPHONE", "de_DE.UTF-8"}}, "DE"},
      {{{"LC_ALL", "sv_SE.UTF-8"}, {"LC_TELEPHONE", "de_DE.UTF-8"}}, "SE"},
      {{{"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE@euro"}}, "DE"},  // C has no territory
      {{{"LC_TELEPHONE", "POSIX"}, {"LANG", "C"}}, "US"},
      {{{"LANG", "en_XX.UTF-8"}}, "US"},
  };
  for (const LocaleCase& c : cases) {
    auto read = [&](const char* name) -> const char* {
      auto v = c.env.find(name);
      return v == c.env.end() ? nullptr : v->second.c_str();
    };
    EXPECT_EQ(callers::LocaleRegion(read), c.region);
  }
}

}  // namespace
}  // namespace orvan::test
