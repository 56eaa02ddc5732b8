// Files in the folder that the program must not work through: a card or
// settings file that is a symbolic link (writes through it would land
// outside the folder), and a temporary file of the program that is not a
// regular file (every save through it would fail). Start-up refuses them
// with one line on standard error and status 1, and writes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/harness.h"
#include "tests/support/pty_runner.h"

namespace orvan::test {
namespace {

namespace fs = std::filesystem;

// Every entry under `folder`, links as links, with the bytes of the files.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    struct stat st;
    ::lstat(e.path().c_str(), &st);
    std::string value = std::to_string(st.st_mode) + ":" + std::to_string(st.st_mtim.tv_nsec) + ":";
    if (e.is_symlink()) {
      value += fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      value += std::string(std::istreambuf_iterator<char>(in), {});
    }
    out[e.path().string()] = value;
  }
  return out;
}

struct Refusal {
  const char* name;  // the file in the way
  enum { kLinkToOutside, kDanglingLink, kFolder, kFifo } kind;
};

constexpr Refusal kRefusals[] = {
    {"DBASE-01.REC", Refusal::kLinkToOutside}, {"DBASE-01.REC", Refusal::kDanglingLink},
    {"FILE-NUM.DAT", Refusal::kLinkToOutside}, {"L-MARGIN.DAT", Refusal::kLinkToOutside},
    {"TEL-OPT.DAT", Refusal::kDanglingLink},   {"R-Z-FILE.TMP", Refusal::kFolder},
    {"R-Z-FILE.TMP", Refusal::kFifo},          {"FILE-NUM.DAT~", Refusal::kFolder},
    {"TEL-OPT.DAT~", Refusal::kFolder},        {"FILE-NUM.DAT", Refusal::kFolder},
};

TEST(UnsafeFiles, ALinkedCardOrSettingsFileOrAStrayTemporaryFolderIsRefusedAndNothingWritten) {
  for (const Refusal& r : kRefusals) {
    const std::string what = std::string(r.name) + " kind " + std::to_string(r.kind);
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("work").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.File("outside").c_str(), 0755), 0);
    dir.Write("outside/target", "root:x:0:0:root:/root:/bin/bash\n");
    dir.Write("work/DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "ADAMS"}})}));
    dir.Write("work/FILE-NUM.DAT", " 1 \r\n");
    dir.Write("work/L-MARGIN.DAT", " 5 \r\n");
    dir.Write("work/TEL-OPT.DAT", "\"1\",\"2400\",\"ATDT\"\r\n");
    const std::string in_the_way = dir.File("work/") + r.name;
    fs::remove(in_the_way);
    switch (r.kind) {
      case Refusal::kLinkToOutside:
        fs::create_symlink(dir.File("outside/target"), in_the_way);
        break;
      case Refusal::kDanglingLink:
        fs::create_symlink(dir.File("outside/missing"), in_the_way);
        break;
      case Refusal::kFolder:
        fs::create_directory(in_the_way);
        break;
      case Refusal::kFifo:
        ASSERT_EQ(::mkfifo(in_the_way.c_str(), 0644), 0);
        break;
    }
    const auto before = Snapshot(dir.path());
    PtyProcess run({ORVAN_BINARY}, QuietRunIn(dir.File("work")));
    const auto status = run.Wait(std::chrono::seconds(20));
    const std::string errors = run.errors();
    EXPECT_EQ(status, 1) << what;
    EXPECT_EQ(errors.rfind(std::string("orvan: ") + r.name + ": ", 0), 0u) << what << ": " << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << what << ": " << errors;
    EXPECT_EQ(Snapshot(dir.path()), before) << what;
    EXPECT_FALSE(dir.Exists("outside/missing")) << what;
  }
}

// The folder itself may be a link: the program works in the folder it names.
TEST(UnsafeFiles, AFolderThatIsALinkIsWorkedIn) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("real").c_str(), 0755), 0);
  dir.Write("real/DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "ADAMS"}})}));
  fs::create_directory_symlink(dir.File("real"), dir.File("link"));
  PtyProcess run({ORVAN_BINARY}, QuietRunIn(dir.File("link")));
  EXPECT_TRUE(run.WaitForOutput("SPACE BAR", std::chrono::seconds(20))) << run.errors();
  EXPECT_EQ(dir.Read("real/FILE-NUM.DAT"), " 1 \r\n");
}

}  // namespace
}  // namespace orvan::test
