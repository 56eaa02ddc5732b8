#include "files/file_mode.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "files/files.h"
#include "files/testing/file_owner.h"
#include "tests/support/temp_dir.h"

namespace orvan {
namespace {

using test::TempDir;

using test::Owner;
using test::OwnerOf;
// The umask for one block, put back at its end.
struct ScopedUmask {
  explicit ScopedUmask(mode_t mask) : old(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old); }
  mode_t old;
};

// Every way this layer makes or replaces a file, by the name it writes.
struct Maker {
  const char* what;
  std::function<void(const Folder&, const std::string&)> make;
};
const std::vector<Maker>& Makers() {
  static const std::vector<Maker> makers = {
      {"WriteText", [](const Folder& f, const std::string& n) { f.WriteText(n, "text"); }},
      {"ReplaceFile, named temporary", [](const Folder& f, const std::string& n) { ReplaceFile(f, n + ".T", n, "x"); }},
      {"ReplaceFile, fresh temporary", [](const Folder& f, const std::string& n) { ReplaceFile(f, "", n, "x"); }},
      {"RecordFile", [](const Folder& f, const std::string& n) { RecordFile(f, n, 4); }},
  };
  return makers;
}

TEST(FileMode, ANewFileTakesTheUmasksModeAndAReplacedOneKeepsItsOwn) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{027}}) {
    ScopedUmask umask(mask);
    EXPECT_EQ(CurrentUmask(), mask);
    for (const Maker& m : Makers()) {
      SCOPED_TRACE(std::string(m.what) + ", umask " + std::to_string(mask));
      TempDir dir;
      Folder f(dir.path());
      m.make(f, "NEW.DAT");
      EXPECT_EQ(OwnerOf(dir.File("NEW.DAT")).mode, 0666 & ~mask);
      dir.Write("OLD.DAT", "old");
      ASSERT_EQ(::chmod(dir.File("OLD.DAT").c_str(), 0604), 0);
      m.make(f, "OLD.DAT");
      EXPECT_EQ(OwnerOf(dir.File("OLD.DAT")).mode, 0604u);
      EXPECT_EQ(f.Names(), (std::vector<std::string>{"NEW.DAT", "OLD.DAT"})) << "a temporary file left";
    }
  }
}

TEST(FileMode, ACopyTakesTheModeOfItsModel) {
  ScopedUmask umask(022);
  TempDir dir;
  dir.Write("CARDS", "cards");
  ASSERT_EQ(::chmod(dir.File("CARDS").c_str(), 0600), 0);
  Folder f(dir.path());
  ReplaceOptions how;
  how.model = "CARDS";
  ReplaceFile(f, "COPY~", "COPY", "cards", how);
  EXPECT_EQ(OwnerOf(dir.File("COPY")).mode, 0600u);
}

// A fresh temporary name is one that no file had: the user's own X~ (an
// editor's backup) and a hidden file like the temporary's stay untouched.
TEST(FileMode, AFreshTemporaryNeverTakesTheNameOfAFileThere) {
  TempDir dir;
  dir.Write("X", "old");
  dir.Write("X~", "the user's backup");
  dir.Write(".X.aaaaaaaa~", "a file of the user's");
  Folder f(dir.path());
  for (int i = 0; i < 20; ++i) ReplaceFile(f, "", "X", "new " + std::to_string(i));
  EXPECT_EQ(dir.Read("X"), "new 19");
  EXPECT_EQ(dir.Read("X~"), "the user's backup");
  EXPECT_EQ(dir.Read(".X.aaaaaaaa~"), "a file of the user's");
  EXPECT_EQ(f.Names().size(), 3u);
}

// Root writing in a user's folder: a new file is the user's, a replaced one
// keeps the owner it had, whoever that was.
TEST(FileMode, AsRootANewFileInAnotherUsersFolderIsTheirs) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  constexpr uid_t kUser = 65534;
  constexpr gid_t kGroup = 65534;
  for (const Maker& m : Makers()) {
    SCOPED_TRACE(m.what);
    ScopedUmask umask(077);
    TempDir dir;
    ASSERT_EQ(::chown(dir.path().c_str(), kUser, kGroup), 0);
    dir.Write("OLD.DAT", "old");
    ASSERT_EQ(::chown(dir.File("OLD.DAT").c_str(), 1234, 4321), 0);
    ASSERT_EQ(::chmod(dir.File("OLD.DAT").c_str(), 0640), 0);
    Folder f(dir.path());
    m.make(f, "NEW.DAT");
    m.make(f, "OLD.DAT");
    EXPECT_EQ(OwnerOf(dir.File("NEW.DAT")), (Owner{kUser, kGroup, 0600}));
    EXPECT_EQ(OwnerOf(dir.File("OLD.DAT")), (Owner{1234, 4321, 0640}));
  }
  // In root's own folder a new file stays root's.
  TempDir own;
  Folder f(own.path());
  f.WriteText("NEW.DAT", "x");
  EXPECT_EQ(OwnerOf(own.File("NEW.DAT")).uid, 0u);
}

}  // namespace
}  // namespace orvan
