// The card file's lock across the exit rewrite. A second program started
// while the rewrite is under way is refused at every step of it, and one
// that opened the old file just before it was replaced ends up on the new.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "tests/support/harness.h"
#include "tests/support/pty_runner.h"
#include "text/text_format.h"

namespace orvan::test {
namespace {

struct FaultGuard {
  ~FaultGuard() { SetFaultHook(nullptr); }
};

std::vector<std::string> NamesIn(std::string_view bytes) {
  std::vector<std::string> out;
  for (const CardRecord& r : RecordsOf(bytes)) out.emplace_back(TrimRight(r.Text(kLastName)));
  return out;
}

// The program itself, started in `folder` on a terminal of its own: its exit
// status and what it said on standard error.
std::pair<std::optional<int>, std::string> SecondStart(const std::string& folder) {
  PtyOptions opt = QuietRunIn(folder);
  PtyProcess run({ORVAN_BINARY}, opt);
  auto status = run.Wait(std::chrono::seconds(20));
  return {status, run.errors()};
}

TEST(RewriteLock, ASecondProgramIsRefusedAtTheRenameAndAtTheFoldersSync) {
  Session s({MakeCard({{kLastName, "ADAMS"}}), MakeCard({{kLastName, "BAKER"}}), MakeCard({{kLastName, "CLARK"}})});
  AddStartKeys(s.con);
  s.con.AddText("Dy");     // a deletion: the rewrite makes a new file
  s.con.AddText("\x1b ");  // ESC, the farewell's key
  FaultGuard guard;
  struct Stop {
    explicit Stop(const char* w) : where(w) {}
    const char* where;
    std::optional<int> status;
    std::string errors, card_file;
    bool reached = false;
  } at_rename("before the rename"), at_sync("after the rename, before the folder's sync");
  SetFaultHook([&](SysOp op, const std::string& name) {
    Stop* stop = nullptr;
    if (op == SysOp::Rename && name == "DBASE-01.REC") stop = &at_rename;
    if (op == SysOp::Fsync && name == s.dir.path() && at_rename.reached) stop = &at_sync;
    if (stop && !stop->reached) {
      stop->reached = true;
      std::tie(stop->status, stop->errors) = SecondStart(s.dir.path());
      stop->card_file = s.dir.Read("DBASE-01.REC");
    }
    return InjectedFault{};
  });
  EXPECT_EQ(s.Run(), 0);
  for (const Stop* stop : {&at_rename, &at_sync}) {
    ASSERT_TRUE(stop->reached) << stop->where;
    EXPECT_EQ(stop->status, 1) << stop->where;
    EXPECT_EQ(stop->errors,
              "orvan: DBASE-01.REC: the card file is in use by another program (is orvan running in this folder?)\n")
        << stop->where;
  }
  // The second program wrote nothing: not the counter, not the seed record.
  EXPECT_EQ(NamesIn(at_rename.card_file), (std::vector<std::string>{"ADAMS", "BAKER", "CLARK"}));
  EXPECT_EQ(NamesIn(at_sync.card_file), (std::vector<std::string>{"BAKER", "CLARK"}));
  EXPECT_EQ(NamesIn(s.dir.Read("DBASE-01.REC")), (std::vector<std::string>{"BAKER", "CLARK"}));
  EXPECT_FALSE(s.dir.Exists("R-Z-FILE.TMP"));
  // Once the first program has ended, the folder is free again.
  SetFaultHook(nullptr);
  PtyOptions opt = QuietRunIn(s.dir.path());
  PtyProcess third({ORVAN_BINARY}, opt);
  EXPECT_TRUE(third.WaitForOutput("SPACE BAR", std::chrono::seconds(20))) << third.errors();
}

// Another program's rewrite renames its new file over DBASE-01.REC between
// this program's open and its lock: the lock on the old file is worthless,
// and the program opens, locks and reads the new one.
TEST(RewriteLock, AStartThatOpenedAFileReplacedBeforeItsLockTakesTheNewFile) {
  TempDir dir;
  dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "OLD"}})}));
  dir.Write("NEW.REC", CardFileBytes({MakeCard({{kLastName, "NEW1"}}), MakeCard({{kLastName, "NEW2"}})}));
  Folder folder(dir.path());
  FaultGuard guard;
  int locks = 0;
  SetFaultHook([&](SysOp op, const std::string& name) {
    if (op == SysOp::Lock && name == "DBASE-01.REC" && locks++ == 0)
      std::rename(dir.File("NEW.REC").c_str(), dir.File("DBASE-01.REC").c_str());
    return InjectedFault{};
  });
  CardFile file(folder);
  EXPECT_EQ(file.OpenCardFile(), 2);
  EXPECT_EQ(locks, 2);
  // What the program writes lands in the file that the name stands for.
  CardTable cards = AllocateCards(2);
  file.LoadCards(cards, 2);
  EXPECT_EQ(TrimRight(cards(2).Text(kLastName)), "NEW2");
  cards(2).SetText(kLastName, "EDITED");
  file.WriteCard(cards, 2);
  EXPECT_EQ(NamesIn(dir.Read("DBASE-01.REC")), (std::vector<std::string>{"NEW1", "EDITED"}));
}

TEST(RewriteLock, AFileReplacedAtEveryLockIsRefusedAfterAFewTries) {
  TempDir dir;
  dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "OLD"}})}));
  Folder folder(dir.path());
  FaultGuard guard;
  int locks = 0;
  SetFaultHook([&](SysOp op, const std::string& name) {
    if (op == SysOp::Lock && name == "DBASE-01.REC") {
      ++locks;
      dir.Write("NEW.REC", CardFileBytes({MakeCard({{kLastName, "NEW"}})}));
      std::rename(dir.File("NEW.REC").c_str(), dir.File("DBASE-01.REC").c_str());
    }
    return InjectedFault{};
  });
  CardFile file(folder);
  try {
    file.OpenCardFile();
    ADD_FAILURE() << "a start-up on a file that never holds still went on";
  } catch (const IoError& e) {
    EXPECT_EQ(e.number(), err::kPermissionDenied) << e.what();
  }
  EXPECT_GE(locks, 2);
  EXPECT_LE(locks, 10);
}

}  // namespace
}  // namespace orvan::test
