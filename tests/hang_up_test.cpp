// The terminal's window closing (SIGHUP) or a polite end (SIGTERM) while the
// card screen waits for a key: the cards are saved as ESC saves them, and the
// program ends with 128 + the signal. In the middle of a command nothing is
// saved beyond what the commands wrote.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "files/files.h"
#include "tests/support/harness.h"

namespace orvan::test {
namespace {

std::vector<CardRecord> Named(std::initializer_list<const char*> names) {
  std::vector<CardRecord> cards;
  for (const char* n : names) cards.push_back(MakeCard({{kLastName, n}}));
  return cards;
}

// The last names of a card file's records, in file order.
std::vector<std::string> LastNames(const std::string& file) {
  std::vector<std::string> names;
  for (const CardRecord& c : RecordsOf(file)) {
    std::string n(c.Text(kLastName));
    names.push_back(n.substr(0, n.find(' ')));
  }
  return names;
}

// Four cards; the first is deleted and the rest sorted by last name.
struct DeleteAndSort {
  DeleteAndSort() : s(Named({"CHARLIE", "ALPHA", "DELTA", "BRAVO"})) {
    s.dir.Write("FILE-NUM.DAT", " 4 \r\n");
    before = s.dir.Read("DBASE-01.REC");
    AddStartKeys(s.con);
    s.con.AddText("DY");
    s.con.AddText("S\t\t\r");
  }
  Session s;
  std::string before;
};

TEST(HangUp, AtTheCardScreenSavesAsEscDoesAndEndsWithTheSignal) {
  struct Case {
    int signal;
    bool saved;
  } cases[] = {{SIGHUP, true}, {SIGTERM, true}, {SIGINT, false}, {SIGQUIT, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    DeleteAndSort t;
    t.s.con.AddSignal(c.signal);
    if (c.saved) {
      EXPECT_EQ(t.s.Run(), 128 + c.signal);
      EXPECT_EQ(LastNames(t.s.dir.Read("DBASE-01.REC")), (std::vector<std::string>{"ALPHA", "BRAVO", "DELTA"}));
      EXPECT_EQ(t.s.program().EndReport(), "");
    } else {
      // Ends at once, as it stood: main gives 128 + the signal.
      EXPECT_THROW(t.s.Run(), TerminationRequest);
      EXPECT_EQ(t.s.dir.Read("DBASE-01.REC"), t.before);
    }
    EXPECT_EQ(t.s.dir.Read("FILE-NUM.DAT"), " 3 \r\n");  // the delete's count, as always
    EXPECT_FALSE(t.s.dir.Exists("R-Z-FILE.TMP"));
  }
}

TEST(HangUp, AnEditStillOpenIsNotTakenAndNothingIsRewritten) {
  for (int signal : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal);
    DeleteAndSort t;
    t.s.con.AddText("E\t\tZULU");  // the last name typed, the card not done
    t.s.con.AddSignal(signal);
    EXPECT_THROW(t.s.Run(), TerminationRequest);
    EXPECT_EQ(t.s.dir.Read("DBASE-01.REC"), t.before);
    EXPECT_FALSE(t.s.dir.Exists("R-Z-FILE.TMP"));
  }
}

TEST(HangUp, ASaveThatFailsLeavesTheOldFileAndSaysWhy) {
  DeleteAndSort t;
  t.s.con.AddSignal(SIGHUP);
  SetFaultHook([](SysOp op, const std::string& name) {
    return InjectedFault{op == SysOp::Fsync && name == "R-Z-FILE.TMP" ? EIO : 0};
  });
  const std::optional<int> status = t.s.Run();
  SetFaultHook(nullptr);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(t.s.dir.Read("DBASE-01.REC"), t.before);
  EXPECT_FALSE(t.s.dir.Exists("R-Z-FILE.TMP"));
  EXPECT_EQ(t.s.program().EndReport(), "R-Z-FILE.TMP: fsync: Input/output error");
}

}  // namespace
}  // namespace orvan::test
