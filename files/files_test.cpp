/*
 * Tests Folder, RecordFile and ReplaceFile on real files in a temporary folder made for each test.
 * Where a system call has to fail, SetFaultHook installs a function that is asked before each call
 * and chooses the one to break. The hook is global state, so it has to be cleared before the
 * variables it captured by reference go out of scope. After a failure the tests look at the folder
 * itself: the old contents must still be there and the temporary file must be gone.
 */
#include "files/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "files/io_error.h"
#include "tests/support/temp_dir.h"

namespace orvan {
namespace {

using test::TempDir;

// Clears the fault seam at the end of each test.
struct FaultGuard {
  // Also runs when an exception leaves the test early, so a later test never calls a hook whose
  // captured locals are gone.
  ~FaultGuard() { SetFaultHook(nullptr); }
};

TEST(ErrorNumbers, ErrnoValuesMapToTheTrapsNumbers) {
  struct Case {
    int errnum;
    int number;
  } cases[] = {
      {ENOENT, 53}, {ENOSPC, 61},    {EDQUOT, 61}, {EACCES, 70}, {EROFS, 70},  {EISDIR, 75}, {ENOTDIR, 76},
      {ENOMEM, 7},  {ETIMEDOUT, 24}, {EIO, 57},    {ENXIO, 68},  {ENODEV, 68}, {EPIPE, 25},  {EINVAL, 64},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorNumberForErrno(c.errnum), c.number) << c.errnum;
}

TEST(Folder, NamesAreTakenOnlyInsideTheFolder) {
  TempDir dir;
  Folder f(dir.path());
  // The empty name and ".." hold no slash, yet they must be refused like the two that do.
  for (const char* bad : {"../x", "a/b", "", ".."}) {
    try {
      f.WriteText(bad, "x");
      ADD_FAILURE() << bad;
    } catch (const IoError& e) {
      EXPECT_EQ(e.number(), err::kBadFileName) << bad;
    }
  }
}

TEST(Folder, MissingFileIsFileNotFound) {
  TempDir dir;
  Folder f(dir.path());
  try {
    f.ReadText("NOPE.DAT");
    FAIL();
  } catch (const IoError& e) {
    EXPECT_EQ(e.number(), err::kFileNotFound);
  }
}

TEST(RecordFile, RecordsAreReadAndWrittenByNumber) {
  TempDir dir;
  Folder f(dir.path());
  RecordFile file(f, "R.REC", 4);
  const uint8_t rec[4] = {1, 2, 3, 4};
  // With 4-byte records, record 3 fills bytes 8 to 11, so the length becomes 12 and the skipped
  // records 1 and 2 read as zeros.
  file.Write(3, rec);
  EXPECT_EQ(file.Length(), 12u);
  uint8_t out[4];
  file.Read(1, out);
  EXPECT_EQ(out[0], 0);
  file.Read(3, out);
  EXPECT_EQ(out[3], 4);
  file.Read(9, out);  // past the end reads as zero bytes
  EXPECT_EQ(out[0], 0);
}

TEST(ReplaceFile, ReplacesTheTargetWithTheOldPermissions) {
  TempDir dir;
  dir.Write("T.REC", "old");
  ::chmod(dir.File("T.REC").c_str(), 0640);
  Folder f(dir.path());
  ReplaceFile(f, "T.TMP", "T.REC", "new");
  EXPECT_EQ(dir.Read("T.REC"), "new");
  EXPECT_FALSE(dir.Exists("T.TMP"));
  struct stat st;
  ASSERT_EQ(::stat(dir.File("T.REC").c_str(), &st), 0);
  // The mask drops the file type bits, which st_mode holds beside the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(ReplaceFile, AnyFailureBeforeTheRenameLeavesTheTargetAlone) {
  struct Case {
    SysOp op;
    InjectedFault fault;
  } cases[] = {
      {SysOp::Write, {ENOSPC, -1}}, {SysOp::Write, {0, 100}},  // short writes then a full disk
      {SysOp::Fsync, {EIO, -1}},    {SysOp::Rename, {ENOSPC, -1}}, {SysOp::Close, {EIO, -1}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("T.REC", "old");
    Folder f(dir.path());
    FaultGuard guard;
    int writes = 0;
    SetFaultHook([&](SysOp op, const std::string&) {
      if (op != c.op) return InjectedFault{};
      // The first write stores 100 of the 1000 bytes and reports success; the next one, for the
      // other 900, fails with ENOSPC. This checks that the writer carries on after a short write
      // and still cleans up when the rest cannot be stored.
      if (c.fault.short_write >= 0) return InjectedFault{writes++ == 0 ? 0 : ENOSPC, 100};
      return c.fault;
    });
    EXPECT_THROW(ReplaceFile(f, "T.TMP", "T.REC", std::string(1000, 'n')), IoError);
    SetFaultHook(nullptr);
    EXPECT_EQ(dir.Read("T.REC"), "old") << static_cast<int>(c.op);
    EXPECT_FALSE(dir.Exists("T.TMP")) << static_cast<int>(c.op);
  }
}

}  // namespace
}  // namespace orvan

namespace orvan {
namespace {

TEST(Folder, AFailedTextWriteLeavesTheOldFile) {
  test::TempDir dir;
  dir.Write("FILE-NUM.DAT", " 7 \r\n");
  Folder f(dir.path());
  for (SysOp op : {SysOp::Write, SysOp::Fsync, SysOp::Rename}) {
    // An errnum of 0 lets the other operations through, since short_write keeps its default of -1.
    SetFaultHook([op](SysOp o, const std::string&) { return InjectedFault{o == op ? EIO : 0}; });
    EXPECT_THROW(f.WriteText("FILE-NUM.DAT", " 8 \r\n"), IoError);
    SetFaultHook(nullptr);
    EXPECT_EQ(dir.Read("FILE-NUM.DAT"), " 7 \r\n");
    EXPECT_FALSE(dir.Exists("FILE-NUM.DAT~"));
  }
  // The same write succeeds once the fault is gone, so the failed attempts left nothing that
  // blocks it.
  f.WriteText("FILE-NUM.DAT", " 8 \r\n");
  EXPECT_EQ(dir.Read("FILE-NUM.DAT"), " 8 \r\n");
}

}  // namespace
}  // namespace orvan

namespace orvan {
namespace {

// A link that replaces a file while the program runs is not followed for
// reading, writing or records; the file it points at is left alone.
TEST(Folder, ALinkIsNeverFollowed) {
  test::TempDir dir;
  dir.Write("target", "untouched");
  ASSERT_EQ(::symlink(dir.File("target").c_str(), dir.File("L-MARGIN.DAT").c_str()), 0);
  ASSERT_EQ(::symlink(dir.File("target").c_str(), dir.File("R.REC").c_str()), 0);
  Folder f(dir.path());
  EXPECT_EQ(f.KindOf("L-MARGIN.DAT"), Folder::Kind::kLink);
  for (const std::function<void()>& use : std::initializer_list<std::function<void()>>{
           [&] { f.ReadText("L-MARGIN.DAT"); }, [&] { f.WriteText("L-MARGIN.DAT", " 9 \r\n"); },
           [&] { RecordFile r(f, "R.REC", 4); }}) {
    try {
      use();
      ADD_FAILURE() << "a link was followed";
    } catch (const IoError& e) {
      EXPECT_EQ(e.number(), err::kPathFileAccess) << e.what();
      // Number 75 also stands for many other errors, so the text is checked to show that the link
      // itself was the reason.
      EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(dir.Read("target"), "untouched");
  // WriteText must not rename a new file over the link either, so the name still has to be a link.
  EXPECT_EQ(f.KindOf("L-MARGIN.DAT"), Folder::Kind::kLink);
}

}  // namespace
}  // namespace orvan
