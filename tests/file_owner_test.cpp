// A file that the program or orvan-cards replaces keeps its owner, group
// and mode: run by root in another user's card folder, neither gives that
// user's files to root (the user's own program would then be refused them).
// A file either makes anew has the mode the umask leaves, and in another
// user's folder that user's owner and group.
#include "files/testing/file_owner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/writing_runs.h"
#include "verbs/command.h"

namespace orvan::test {
namespace {

constexpr uid_t kOwner = 65534;
constexpr gid_t kGroup = 65534;
constexpr mode_t kMode = 0660;

// The card folder of another user: each file and the folder itself theirs.
void GiveToOwner(const TempDir& dir) {
  for (const char* name : {"DBASE-01.REC", "FILE-NUM.DAT", "L-MARGIN.DAT", "TEL-OPT.DAT"}) {
    ASSERT_EQ(::chown(dir.File(name).c_str(), kOwner, kGroup), 0) << name;
    ASSERT_EQ(::chmod(dir.File(name).c_str(), kMode), 0) << name;
  }
  ASSERT_EQ(::chown(dir.path().c_str(), kOwner, kGroup), 0);
}

TEST(FileOwner, EveryReplacedFileKeepsItsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the files to another user";
  struct Case {
    const char* what;
    std::function<void(Session&)> run;
    std::vector<std::string> replaced;
  };
  const Case cases[] = {
      {"the exit rewrite",
       [](Session& s) {
         AddStartKeys(s.con);
         s.con.AddText("\x1b ");
         EXPECT_EQ(s.Run(), 0);
       },
       {"DBASE-01.REC"}},
      {"the counter after an add",
       [](Session& s) {
         AddStartKeys(s.con);
         AddCardKeys(s.con, "JONES");
         EXPECT_EQ(s.Run(), std::nullopt);
       },
       {"FILE-NUM.DAT"}},
      {"the margin",
       [](Session& s) {
         AddStartKeys(s.con);
         s.con.AddText("PR7\rE");
         EXPECT_EQ(s.Run(), std::nullopt);
       },
       {"L-MARGIN.DAT"}},
      {"the modem settings",
       [](Session& s) {
         AddStartKeys(s.con);
         s.con.AddText("TS2  9600  \rp\x1b");
         EXPECT_EQ(s.Run(), std::nullopt);
       },
       {"TEL-OPT.DAT"}},
      {"an import",
       [](Session& s) {
         s.dir.Write("in.csv", "LastName,FirstName\nJONES,MARY\n");
         std::ostringstream out, err;
         EXPECT_EQ(verbs::RunCommand({"import", "--dir", s.dir.path(), s.dir.File("in.csv")}, out, err), 0)
             << err.str();
       },
       {"DBASE-01.REC", "FILE-NUM.DAT", "DBASE-01.BAK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s({MakeCard({{kLastName, "SMITH"}})});
    s.dir.Write("FILE-NUM.DAT", " 1 \r\n");
    s.dir.Write("L-MARGIN.DAT", " 5 \r\n");
    s.dir.Write("TEL-OPT.DAT", "\"1\",\"2400\",\"ATDT\"\r\n");
    GiveToOwner(s.dir);
    const std::string before = s.dir.Read(c.replaced.front());
    c.run(s);
    EXPECT_NE(s.dir.Read(c.replaced.front()), before) << "the file was not replaced";
    for (const std::string& name : c.replaced)
      EXPECT_EQ(OwnerOf(s.dir.File(name)), (Owner{kOwner, kGroup, kMode})) << name;
  }
}

// Every file and folder under `dir`, as a path relative to it.
std::vector<std::string> Tree(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
    names.push_back(std::filesystem::relative(e.path(), dir.path()).string());
  return names;
}

struct ScopedUmask {
  explicit ScopedUmask(mode_t mask) : old(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old); }
  mode_t old;
};

TEST(WrittenFiles, EveryFileMadeHasTheModeTheUmaskLeaves) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    ScopedUmask umask(mask);
    for (const WritingRun& r : WritingRuns()) {
      SCOPED_TRACE(std::string(r.what) + ", umask " + std::to_string(mask));
      Session s;
      TempDir in;
      WriteRunInput(in);
      r.setup(s.dir);
      r.run(s, in);
      const std::vector<std::string> tree = Tree(s.dir);
      EXPECT_GT(tree.size(), 1u);
      for (const std::string& name : tree) {
        struct stat st {};
        ASSERT_EQ(::lstat(s.dir.File(name).c_str(), &st), 0) << name;
        if (S_ISREG(st.st_mode)) {
          EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << name;
        }
      }
    }
  }
}

// Root at work in a user's empty or full card folder: every file either
// program leaves there is the user's, so that the user's own orvan can
// write it.
TEST(WrittenFiles, EveryFileMadeInAnotherUsersFolderIsTheirs) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the folder to another user";
  for (const WritingRun& r : WritingRuns()) {
    SCOPED_TRACE(r.what);
    Session s;
    TempDir in;
    WriteRunInput(in);
    r.setup(s.dir);
    for (const std::string& name : Tree(s.dir)) ASSERT_EQ(::lchown(s.dir.File(name).c_str(), kOwner, kGroup), 0);
    ASSERT_EQ(::chown(s.dir.path().c_str(), kOwner, kGroup), 0);
    r.run(s, in);
    const std::vector<std::string> tree = Tree(s.dir);
    EXPECT_GT(tree.size(), 1u);
    for (const std::string& name : tree) {
      struct stat st {};
      ASSERT_EQ(::lstat(s.dir.File(name).c_str(), &st), 0) << name;
      EXPECT_EQ(st.st_uid, kOwner) << name;
      EXPECT_EQ(st.st_gid, kGroup) << name;
    }
  }
}

}  // namespace
}  // namespace orvan::test
