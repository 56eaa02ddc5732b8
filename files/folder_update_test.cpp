/*
 * Runs UpdateFolder on a small folder and compares the whole contents with the state before and
 * the state after the change. The fault hook serves three purposes here: counting the operations,
 * killing a forked child at a chosen one, and making one kind of operation fail. Each run starts
 * from a fresh Fixture, and the parent folder is listed as well, to show that no temporary folder
 * stays behind.
 */
#include "files/folder_update.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "files/files.h"
#include "files/io_error.h"
#include "tests/support/temp_dir.h"

namespace orvan {
namespace {

using test::TempDir;

std::map<std::string, std::string> Contents(const std::string& path) {
  Folder f(path);
  std::map<std::string, std::string> out;
  for (const std::string& n : f.Names()) out[n] = f.ReadText(n);
  return out;
}

ino_t Inode(const std::string& file) {
  struct stat st;
  return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The changes cover a replaced file, a removed one, a new one and the removal of a name that does
// not exist; c.vcf is left out and must survive. root has to be declared before dir, whose
// initializer uses it.
struct Fixture {
  TempDir root;
  std::string dir = root.File("cards");
  std::map<std::string, std::string> before = {{"a.vcf", "A"}, {"b.vcf", "B"}, {"c.vcf", "C"}};
  FolderChanges changes = {{"a.vcf", "A2"}, {"b.vcf", std::nullopt}, {"d.vcf", "D"}, {"gone.vcf", std::nullopt}};
  std::map<std::string, std::string> after = {{"a.vcf", "A2"}, {"c.vcf", "C"}, {"d.vcf", "D"}};
  Fixture() {
    ::mkdir(dir.c_str(), 0755);
    for (const auto& [n, b] : before) root.Write("cards/" + n, b);
  }
};

TEST(UpdateFolder, ChangesTheFolderAsAWholeAndKeepsTheFilesItDoesNotChange) {
  Fixture f;
  const ino_t c = Inode(f.dir + "/c.vcf");
  UpdateFolder(f.dir, f.changes);
  EXPECT_EQ(Contents(f.dir), f.after);
  EXPECT_EQ(Inode(f.dir + "/c.vcf"), c) << "an unchanged file is the same file";
  EXPECT_EQ(Folder(f.root.path()).Names(), std::vector<std::string>{"cards"}) << "nothing left beside it";
  // Through a symbolic link the folder it names is updated.
  ASSERT_EQ(::symlink(f.dir.c_str(), f.root.File("link").c_str()), 0);
  UpdateFolder(f.root.File("link"), {{"e.vcf", "E"}});
  EXPECT_EQ(f.root.Read("cards/e.vcf"), "E");
}

// Killed before every file operation in turn: the folder holds the old
// files or the new ones, and the next update clears what the kill left.
TEST(UpdateFolder, AKillAtAnyPointLeavesTheOldOrTheNewFolder) {
  // A first run without faults counts the operations, which sets the range of kill points below.
  long ops = 0;
  {
    Fixture f;
    SetFaultHook([&](SysOp, const std::string&) {
      ++ops;
      return InjectedFault{};
    });
    UpdateFolder(f.dir, f.changes);
    SetFaultHook(nullptr);
  }
  ASSERT_GT(ops, 8);
  int old_seen = 0, new_seen = 0;
  // The extra round, ops + 1, is never reached by the child's counter, so that child finishes and
  // the new contents are seen at least once.
  for (long kill_at = 1; kill_at <= ops + 1; ++kill_at) {
    Fixture f;
    pid_t pid = ::fork();
    if (pid == 0) {
      long n = 0;
      SetFaultHook([&](SysOp, const std::string&) {
        // The hook is asked before the operation, so operation n itself has not happened when the
        // child dies.
        if (++n == kill_at) ::raise(SIGKILL);
        return InjectedFault{};
      });
      UpdateFolder(f.dir, f.changes);
      ::_exit(0);
    }
    int ws = 0;
    ::waitpid(pid, &ws, 0);
    const auto now = Contents(f.dir);
    EXPECT_TRUE(now == f.before || now == f.after) << "killed at operation " << kill_at;
    old_seen += now == f.before;
    new_seen += now == f.after;
    // Without changes the call only removes the leftover temporary folder.
    UpdateFolder(f.dir, {});
    EXPECT_EQ(Folder(f.root.path()).Names(), std::vector<std::string>{"cards"}) << "killed at operation " << kill_at;
  }
  // Both outcomes must occur, or the kills would all have fallen on one side of the exchange.
  EXPECT_GT(old_seen, 0);
  EXPECT_GT(new_seen, 0);
}

TEST(UpdateFolder, AFailureBeforeTheExchangeLeavesTheOldFolder) {
  for (SysOp op : {SysOp::Write, SysOp::Fsync, SysOp::Link, SysOp::Rename}) {
    Fixture f;
    // EIO is not among the errors that switch to replacing files one by one, so a failed link or
    // exchange has to throw.
    SetFaultHook([op](SysOp o, const std::string&) { return o == op ? InjectedFault{EIO, -1} : InjectedFault{}; });
    EXPECT_THROW(UpdateFolder(f.dir, f.changes), IoError) << static_cast<int>(op);
    SetFaultHook(nullptr);
    EXPECT_EQ(Contents(f.dir), f.before) << static_cast<int>(op);
    EXPECT_EQ(Folder(f.root.path()).Names(), std::vector<std::string>{"cards"}) << static_cast<int>(op);
  }
}

}  // namespace
}  // namespace orvan
