// Start-up in a folder the program may not change: a read-only folder, a card
// file without write permission, a card file that is a folder.
// The program refuses at once with a one-line report and changes nothing.
// Root ignores permission bits, so the program runs as user 65534 here.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
constexpr uid_t kNobody = 65534;

struct RefusalCase {
  const char* what;
  unsigned folder_mode;
  unsigned card_file_mode;  // 0: no card file; 1: the card file is a folder
  unsigned counter_mode;    // 0: no FILE-NUM.DAT
  const char* report;       // a part of the one-line report
};

constexpr RefusalCase kCases[] = {
    {"read-only folder", 0555, 0666, 0666, "folder does not allow changes"},
    {"read-only folder, no card file", 0555, 0, 0, "DBASE-01.REC: open: Permission denied"},
    {"card file not writable", 0777, 0444, 0666, "DBASE-01.REC: open: Permission denied"},
    {"card file is a folder", 0777, 1, 0666, "DBASE-01.REC: open: Is a directory"},
};

// A folder `work` inside a temporary folder, laid out for one case.
void Prepare(const TempDir& dir, const RefusalCase& c) {
  ::chmod(dir.path().c_str(), 0755);
  const std::string work = dir.File("work");
  fs::create_directory(work);
  const std::string card = work + "/DBASE-01.REC";
  if (c.card_file_mode == 1) {
    fs::create_directory(card);
    ::chmod(card.c_str(), 0777);
  } else if (c.card_file_mode != 0) {
    std::vector<CardRecord> cards = {MakeCard({{kLastName, "ADAMS"}}), MakeCard({{kLastName, "BAKER"}})};
    dir.Write("work/DBASE-01.REC", CardFileBytes(cards));
    ::chmod(card.c_str(), c.card_file_mode);
  }
  if (c.counter_mode != 0) {
    dir.Write("work/FILE-NUM.DAT", " 9 \r\n");
    ::chmod((work + "/FILE-NUM.DAT").c_str(), c.counter_mode);
  }
  ::chmod(work.c_str(), c.folder_mode);
}

// Every name under the folder with its bytes and mode.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    struct stat st;
    ::stat(e.path().c_str(), &st);
    std::string value = std::to_string(st.st_mode) + ":";
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      value += std::string(std::istreambuf_iterator<char>(in), {});
    }
    out[e.path().string()] = value;
  }
  return out;
}

// Runs start-up headless in a child process with the rights of user 65534;
// returns what the program reported, or "" when it started.
std::string StartUpAsNobody(const std::string& folder) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                             ::setresuid(kNobody, kNobody, kNobody) != 0))
      ::_exit(3);
    std::string report;
    try {
      Folder f(folder);
      HeadlessConsole con;
      RecordingPrinter printer;
      FakeSerialPorts serial;
      Program p(con, f, printer, serial);
      AddStartKeys(con);
      con.AddText("\x1b");  // ESC at the start-up choice would end a started run
      p.Run();
    } catch (const IoError& e) {
      report = e.what();
    } catch (const KeysExhausted&) {
    }
    (void)!::write(pipe_fds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  if (!WIFEXITED(ws) || WEXITSTATUS(ws) != 0) return "the child failed";
  return out;
}

TEST(StartUpRefusal, AFolderThatAllowsNoChangeIsRefusedAndLeftAsItWas) {
  for (const RefusalCase& c : kCases) {
    TempDir dir;
    Prepare(dir, c);
    const auto before = Snapshot(dir.File("work"));
    const std::string report = StartUpAsNobody(dir.File("work"));
    EXPECT_NE(report.find(c.report), std::string::npos) << c.what << ": " << report;
    EXPECT_EQ(report.find('\n'), std::string::npos) << c.what;
    EXPECT_EQ(Snapshot(dir.File("work")), before) << c.what;
    ::chmod(dir.File("work").c_str(), 0777);  // so that the folder can be removed
  }
}

// The same through the program itself on a terminal: the report comes on
// standard error after the terminal is given back, and the status is 1.
TEST(StartUpRefusal, TheProgramReportsOnOneLineAndEndsWithStatusOne) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as user 65534";
  for (const RefusalCase& c : kCases) {
    TempDir dir;
    Prepare(dir, c);
    const auto before = Snapshot(dir.File("work"));
    PtyOptions opt;
    opt.cwd = dir.File("work");
    opt.as_nobody = true;
    opt.env = {"ASAN_OPTIONS=detect_leaks=0"};
    PtyProcess run({ORVAN_BINARY}, opt);
    auto status = run.Wait(std::chrono::seconds(20));
    const std::string errors = run.errors();
    if (errors.find("terminal console not built yet") != std::string::npos)
      GTEST_SKIP() << "the program has no terminal console yet";
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_EQ(errors.rfind("orvan: ", 0), 0u) << c.what << ": " << errors;
    EXPECT_NE(errors.find(c.report), std::string::npos) << c.what << ": " << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.what << ": " << errors;
    EXPECT_EQ(Snapshot(dir.File("work")), before) << c.what;
    ::chmod(dir.File("work").c_str(), 0777);
  }
}

}  // namespace
}  // namespace orvan::test
