/*
 * Checks how modem lines are sorted and how a tracker turns them into calls, on simulated times,
 * so no test has to sleep. Each script of timed lines goes through Track, which reads every line
 * with ReadModemLine, hands it to one CallTracker and calls Due at the deadlines that fall between
 * lines. The calls that come out are compared with the expected ones, the moment of telling
 * included. Flush is tested on a tracker directly, since Track lets the waits run out instead.
 */
#include "callers/caller_id.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvan::test {
namespace {

using namespace std::chrono_literals;
using callers::CallerId;
using callers::CallTracker;
using callers::ModemLineKind;
using callers::ReadModemLine;
using callers::Withheld;

TEST(ReadModemLine, SortsResultCodesAndCallerIdLines) {
  struct Case {
    const char* line;
    ModemLineKind kind;
    const char* value;
  };
  // RING 1 counts as a ring while RINGING does not, and NMBRX is not NMBR, so a keyword has to
  // match as a whole word. Result codes and unknown lines are expected to leave the value empty.
  const Case cases[] = {
      {"RING", ModemLineKind::kRing, ""},
      {"  RING  ", ModemLineKind::kRing, ""},
      {"RING 1", ModemLineKind::kRing, ""},  // a distinctive ring
      {"OK", ModemLineKind::kOk, ""},
      {"ERROR", ModemLineKind::kError, ""},
      {"DATE = 1221", ModemLineKind::kDate, "1221"},
      {"TIME=1405", ModemLineKind::kTime, "1405"},
      {"NMBR = 6175550142", ModemLineKind::kNumber, "6175550142"},
      {"DDN_NMBR= 6175550142", ModemLineKind::kNumber, "6175550142"},
      {"NAME = SMITH JOHN ", ModemLineKind::kName, "SMITH JOHN"},
      {"MESG = 060342", ModemLineKind::kMessage, "060342"},
      {"AT+VCID=1", ModemLineKind::kOther, ""},  // the modem's echo
      {"RINGING", ModemLineKind::kOther, ""},
      {"NMBRX = 1", ModemLineKind::kOther, ""},
      {"\x7f\xfe NMBR", ModemLineKind::kOther, ""},
      {"CONNECT 2400", ModemLineKind::kOther, ""},
  };
  for (const Case& c : cases) {
    const callers::ModemLine l = ReadModemLine(c.line);
    EXPECT_EQ(l.kind, c.kind) << c.line;
    EXPECT_EQ(l.value, c.value) << c.line;
  }
}

// A modem's lines, each at its time from the start, into the calls told.
struct Told {
  std::chrono::milliseconds at;  // when the call was told
  std::string number;
  Withheld number_withheld;
  std::string name;
  Withheld name_withheld;
};

// Replays the lines through a fresh tracker, then meets the deadlines left up to `until`. The
// lines must be in ascending time, since each one first settles the deadlines before it.
std::vector<Told> Track(const std::vector<std::pair<std::chrono::milliseconds, std::string>>& lines,
                        std::chrono::milliseconds until) {
  const callers::SteadyTime start{};
  CallTracker tracker;
  std::vector<Told> told;
  auto keep = [&](const std::optional<CallerId>& c, std::chrono::milliseconds at) {
    // The call's `when` is left out: every line is given the same default wall time.
    if (c) told.push_back({at, c->number, c->number_withheld, c->name, c->name_withheld});
  };
  // The deadlines are met as the listener meets them: at the deadline, if it
  // comes before the next line.
  auto run_until = [&](std::chrono::milliseconds t) {
    // Deadline is read again after each Due, so the loop relies on Due clearing or moving the
    // deadline it was called for.
    while (std::optional<callers::SteadyTime> d = tracker.Deadline()) {
      // A deadline at exactly `t` is still met, ahead of a line of the same moment. With a number
      // at 1000ms and nothing after it, Due runs at 2500ms, not at the final 30000ms.
      if (*d > start + t) break;
      keep(tracker.Due(*d), std::chrono::duration_cast<std::chrono::milliseconds>(*d - start));
    }
  };
  for (const auto& [at, line] : lines) {
    run_until(at);
    keep(tracker.Line(ReadModemLine(line), start + at, {}), at);
  }
  run_until(until);
  return told;
}

// The vector comparison in EXPECT_EQ uses this; a call told at the wrong moment fails just as a
// wrong number does.
bool operator==(const Told& a, const Told& b) {
  return a.at == b.at && a.number == b.number && a.number_withheld == b.number_withheld && a.name == b.name &&
         a.name_withheld == b.name_withheld;
}
// GoogleTest finds this by argument-dependent lookup when a comparison fails. The withheld states
// print as numbers: 0 for kNo, 1 for kPrivate, 2 for kOutOfArea.
void PrintTo(const Told& t, std::ostream* os) {
  *os << t.at.count() << "ms [" << t.number << "/" << static_cast<int>(t.number_withheld) << "] [" << t.name << "/"
      << static_cast<int>(t.name_withheld) << "]";
}

TEST(CallTracker, EachCallIsToldOnceAsItRings) {
  const auto no = Withheld::kNo;
  struct Case {
    const char* what;
    std::vector<std::pair<std::chrono::milliseconds, std::string>> lines;
    std::vector<Told> told;
  };
  // Two ways to begin a second call are covered. With the withheld markers, the ring at 20000ms
  // comes 18990ms after the last line, past kCallOver. With two calls in a row, the number at
  // 8000ms is only 2000ms after a ring, but the first call was already told, so new caller ID
  // opens another.
  const Case cases[] = {
      {"a call with number and name, told when the name completes it",
       {{0ms, "RING"},
        {1000ms, "DATE = 1221"},
        {1010ms, "TIME = 1405"},
        {1020ms, "NMBR = 6175550142"},
        {1030ms, "NAME = SMITH JOHN"},
        {6000ms, "RING"},
        {12000ms, "RING"}},
       {{1030ms, "6175550142", no, "SMITH JOHN", no}}},
      {"a number alone, told at the next ring",
       {{0ms, "RING"}, {1000ms, "NMBR = 6175550142"}, {1200ms, "RING"}},
       {{1200ms, "6175550142", no, "", no}}},
      {"a number alone whose next ring does not come, told when the modem is quiet",
       {{0ms, "RING"}, {1000ms, "NMBR = 6175550142"}},
       {{1000ms + CallTracker::kQuietAfterCallerId, "6175550142", no, "", no}}},
      {"the withheld markers",
       {{0ms, "RING"},
        {1000ms, "NMBR = P"},
        {1010ms, "NAME = P"},
        {20000ms, "RING"},
        {21000ms, "NMBR = O"},
        {22000ms, "RING"}},
       {{1010ms, "", Withheld::kPrivate, "", Withheld::kPrivate}, {22000ms, "", Withheld::kOutOfArea, "", no}}},
      {"a modem that sends no caller ID: told at the second ring",
       {{0ms, "RING"}, {6000ms, "RING"}, {12000ms, "RING"}},
       {{6000ms, "", no, "", no}}},
      {"one ring and no caller ID: told when the wait for it runs out",
       {{0ms, "RING"}},
       {{CallTracker::kWaitForCallerId, "", no, "", no}}},
      {"caller ID before the first ring (as in Britain)",
       {{0ms, "NMBR = 02079460018"}, {500ms, "RING"}},
       {{500ms, "02079460018", no, "", no}}},
      {"two calls, the second's caller ID after the first was told",
       {{0ms, "RING"},
        {1000ms, "NMBR = 6175550142"},
        {1010ms, "NAME = SMITH JOHN"},
        {6000ms, "RING"},
        {8000ms, "NMBR = 2125550100"},
        {8010ms, "NAME = DOE JANE"}},
       {{1010ms, "6175550142", no, "SMITH JOHN", no}, {8010ms, "2125550100", no, "DOE JANE", no}}},
      {"noise: lines that are no caller ID change nothing, a name loses its control characters",
       {{0ms, "RING"},
        {900ms,
         "NMBR = 61755\x01"
         "50142"},
        {910ms, "NMBR = 617 555 0142 x"},
        {920ms, "NMBR ="},
        {930ms, "\xff\xfe\xfd"},
        {940ms, "NAME = \x1b\x07"},
        {1000ms, "NMBR = +1 (617) 555-0142"},
        {1010ms, "NAME = SM\x1b]0;x\x07ITH \xc3\xa9"},
        {6000ms, "RING"}},
       {{1010ms, "+16175550142", no, "SM]0;xITH ??", no}}},
  };
  // The latest line is at 22000ms and the longest wait is 7000ms, so by 30000ms no call is still
  // waiting.
  for (const Case& c : cases) EXPECT_EQ(Track(c.lines, 30000ms), c.told) << c.what;
}

TEST(CallTracker, TheCallInTheMiddleIsToldWhenTheModemGoesAway) {
  CallTracker tracker;
  const callers::SteadyTime t{};
  EXPECT_EQ(tracker.Flush(), std::nullopt);
  tracker.Line(ReadModemLine("RING"), t, {});
  // No name follows and Due is not called here, so the call stays untold until Flush.
  tracker.Line(ReadModemLine("NMBR = 6175550142"), t + 1s, {});
  const std::optional<CallerId> last = tracker.Flush();
  // ASSERT stops the test here, before an empty optional would be dereferenced.
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->number, "6175550142");
  EXPECT_EQ(tracker.Flush(), std::nullopt);  // told once
}

}  // namespace
}  // namespace orvan::test
