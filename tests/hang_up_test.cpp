// The terminal's window closing (SIGHUP) or a polite end (SIGTERM) while the
// card screen or a command waits for a key: the cards are saved as ESC saves
// them, a card still being edited as it was before, and the program ends
// with 128 + the signal.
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

// The screens a command holds open, each reached after the delete and the
// sort: the keys that open it and leave it waiting, and what it shows then.
struct OpenScreen {
  const char* name;
  const char* keys;
  const char* shows;
};
constexpr OpenScreen kOpenScreens[] = {
    {"the card editor, a name half typed", "E\t\tZULU", "EDITING A CARD"},
    {"the card editor of a new card", "A\t\tYANKEE", "ADD A NEW CARD"},
    {"the delete question", "D", "DELETE THIS CARD?"},
    {"the locate form", "L", "LOCATING A CARD"},
    {"the sort's field picker", "S\t", "SORT A FIELD"},
    {"the print menu", "P", "PRINT INFO"},
    {"the print menu's printer prompt", "PH", "MAKE SURE YOUR PRINTER IS ON LINE"},
    {"the print menu's margin entry", "PR", "ENTER NEW LEFT MARGIN:"},
    {"the telephone screen", "T", "TELEPHONE"},
    {"the modem set-up", "TS", "PLEASE ENTER THE FOLLOWING INFORMATION"},
};

// The whole screen as text, a row a line.
std::string ScreenText(const Screen& s) {
  std::string out;
  for (int r = 1; r <= kRows; ++r) out += s.RowText(r) + "\n";
  return out;
}

// A signal while a command is open saves as at the card screen's wait: the
// deletion and the sort are kept, a card being edited is kept as it was
// before the edit (a new one not at all), and the counter matches the file.
TEST(HangUp, InsideACommandSavesAsAtTheCardScreen) {
  for (const OpenScreen& screen : kOpenScreens) {
    for (int signal : {SIGHUP, SIGTERM}) {
      SCOPED_TRACE(std::string(screen.name) + ", signal " + std::to_string(signal));
      DeleteAndSort t;
      t.s.con.AddText(screen.keys);
      std::string at_signal;  // the screen at the wait the signal ends
      t.s.con.on_wait = [&] {
        if (t.s.con.KeysLeft() == 1) at_signal = ScreenText(t.s.screen());
      };
      t.s.con.AddSignal(signal);
      EXPECT_EQ(t.s.Run(), 128 + signal);
      EXPECT_NE(at_signal.find(screen.shows), std::string::npos) << at_signal;
      EXPECT_EQ(LastNames(t.s.dir.Read("DBASE-01.REC")), (std::vector<std::string>{"ALPHA", "BRAVO", "DELTA"}));
      EXPECT_EQ(t.s.dir.Read("FILE-NUM.DAT"), " 3 \r\n");
      EXPECT_FALSE(t.s.dir.Exists("R-Z-FILE.TMP"));
      EXPECT_EQ(t.s.program().EndReport(), "");
    }
  }
}

// ESC has saved already: a signal at its farewell screen only ends the wait,
// with the file as ESC wrote it.
TEST(HangUp, AtTheFarewellAfterEscTheSaveStands) {
  DeleteAndSort t;
  t.s.con.AddKey(Key::Char(27));
  t.s.con.AddSignal(SIGHUP);
  EXPECT_EQ(t.s.Run(), 128 + SIGHUP);
  EXPECT_EQ(LastNames(t.s.dir.Read("DBASE-01.REC")), (std::vector<std::string>{"ALPHA", "BRAVO", "DELTA"}));
  EXPECT_EQ(t.s.dir.Read("FILE-NUM.DAT"), " 3 \r\n");
}

// The count update of an Add fails with a device error, and the window
// closes at the trap's box: the card file holds the new card, and the
// counter is made to say so.
TEST(HangUp, AtADeviceBoxTheCounterIsMadeToMatchTheCards) {
  DeleteAndSort t;
  t.s.con.AddText("A\t\tECHO\r");
  t.s.con.AddSignal(SIGHUP);
  bool failed = false;
  t.s.con.on_wait = [&] {
    if (t.s.con.KeysLeft() != 2) return;  // Enter and the signal to come: the counter read fails once
    SetFaultHook([&](SysOp op, const std::string& name) {
      const bool fail = !failed && op == SysOp::Open && name == "FILE-NUM.DAT";
      failed = failed || fail;
      return InjectedFault{fail ? EIO : 0};
    });
  };
  const std::optional<int> status = t.s.Run();
  SetFaultHook(nullptr);
  EXPECT_TRUE(failed);
  EXPECT_EQ(status, 128 + SIGHUP);
  EXPECT_NE(t.s.screen().RowText(10).find("UNABLE TO MAKE CALL"), std::string::npos);
  EXPECT_EQ(LastNames(t.s.dir.Read("DBASE-01.REC")), (std::vector<std::string>{"ALPHA", "BRAVO", "DELTA", "ECHO"}));
  EXPECT_EQ(t.s.dir.Read("FILE-NUM.DAT"), " 4 \r\n");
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
