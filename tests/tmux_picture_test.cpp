// The program in a real terminal: a private tmux server at 80 x 25. What
// tmux shows of the splash, the shareware notice and the print menu
// (capture-pane with its attributes, and the cursor) is compared cell by
// cell, colours included, with the screen value of a headless run given the
// same keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "print/testing/print_cards.h"
#include "terminal/testing/terminal_picture.h"
#include "tests/support/harness.h"

extern char** environ;

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

// Runs a program with these arguments; its standard output, or nullopt when
// it could not run or did not exit with status 0. A command that leaves a
// process behind (tmux starting its server) gets no pipe, which the process
// would hold open: `keep_output` false sends its output and errors to
// /dev/null.
std::optional<std::string> Command(const std::vector<std::string>& args, bool keep_output = true) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (keep_output) {
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; spawned == 0 && (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// A private tmux server with one 80 x 25 window running the program.
class Tmux {
 public:
  Tmux(const std::string& folder) : socket_("orvan-picture-" + std::to_string(::getpid())) {
    const std::string run = "cd '" + folder + "' && exec env TERM=tmux-256color ORVAN_SOUND=off " +
                            "ASAN_OPTIONS=detect_leaks=0 '" + std::string(ORVAN_BINARY) + "'";
    started_ = Command({"tmux", "-L", socket_, "-f", "/dev/null", "new-session", "-d", "-s", "orvan", "-x", "80", "-y",
                        "25", run},
                       false)
                   .has_value();
    if (!started_) return;
    if (auto pid = T({"display", "-p", "-t", "orvan", "#{pid}"})) server_ = std::atoi(pid->c_str());
    if (auto path = T({"display", "-p", "-t", "orvan", "#{socket_path}"}))
      socket_path_ = path->substr(0, path->find('\n'));
  }
  ~Tmux() {
    if (!started_) return;
    T({"kill-server"});
    if (server_ > 0 && ::kill(server_, 0) == 0) ::kill(server_, SIGKILL);
    if (!socket_path_.empty()) ::unlink(socket_path_.c_str());
  }
  bool started() const { return started_; }

  std::optional<std::string> T(std::vector<std::string> args) const {
    args.insert(args.begin(), {"tmux", "-L", socket_});
    return Command(args);
  }
  void Keys(const std::string& literal) const {
    if (!literal.empty()) T({"send-keys", "-t", "orvan", "-l", literal});
  }
  std::string Text() const { return T({"capture-pane", "-p", "-t", "orvan"}).value_or(""); }
  // Waits until the window shows `text` and two captures 100 ms apart agree.
  bool WaitFor(const std::string& text) const {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::string before;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string now = Text();
      if (now.find(text) != std::string::npos && now == before) return true;
      before = now;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  // The window's cells with their attributes, as an emulator fed with them
  // shows them: each row written from its first column, the attributes
  // carried from row to row as capture-pane gives them.
  VtScreen Cells() const {
    VtScreen vt(kRows, kCols);
    const std::string all = T({"capture-pane", "-p", "-e", "-N", "-t", "orvan"}).value_or("");
    size_t at = 0;
    for (int r = 1; r <= kRows && at < all.size(); ++r) {
      const size_t end = std::min(all.find('\n', at), all.size());
      vt.Feed("\033[" + std::to_string(r) + ";1H" + all.substr(at, end - at));
      at = end + 1;
    }
    return vt;
  }
  // "visible row column" of the cursor, 1-based.
  std::string Cursor() const {
    return T({"display", "-p", "-t", "orvan", "#{cursor_flag} #{e|+:#{cursor_y},1} #{e|+:#{cursor_x},1}"}).value_or("");
  }

 private:
  std::string socket_;
  std::string socket_path_;
  bool started_ = false;
  pid_t server_ = -1;
};

// The screen value of a headless run at the wait after these keys.
Screen HeadlessScreen(const std::string& keys) {
  Session s({JohnSmith()});
  s.con.AddText(keys);
  EXPECT_EQ(s.Run(), std::nullopt);
  return s.screen();
}

TEST(TmuxPicture, SplashNoticeAndPrintMenuShowAsTheScreenValue) {
  ASSERT_TRUE(Command({"tmux", "-V"})) << "tmux is not installed (scripts/install-packages.sh --tests)";
  const auto caps = CapsFor({"tmux-256color", "tmux-256color", 16, false});
  ASSERT_TRUE(caps) << "no terminfo entry tmux-256color";
  TempDir dir;
  dir.Write("DBASE-01.REC", CardFileBytes({JohnSmith()}));
  Tmux tmux(dir.path());
  ASSERT_TRUE(tmux.started());
  struct Stop {
    const char* name;
    std::string keys;  // from the start
    std::string send;  // to tmux, after the last stop
    std::string shows;
  };
  const Stop stops[] = {
      {"splash", "", "", "V U D I D O R A"},
      {"notice", " S", " S", "(SPACE BAR)"},
      {"print menu", " S P", " P", "PRINT INFO"},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.name);
    tmux.Keys(stop.send);
    ASSERT_TRUE(tmux.WaitFor(stop.shows)) << tmux.Text();
    const Screen want = HeadlessScreen(stop.keys);
    EXPECT_EQ(CellsMismatch(want, tmux.Cells(), *caps), "");
    const CursorState c = want.Cursor();
    if (c.visible) {
      EXPECT_EQ(tmux.Cursor(), "1 " + std::to_string(c.row) + " " + std::to_string(c.col) + "\n");
    } else {
      EXPECT_EQ(tmux.Cursor().substr(0, 1), "0") << "the cursor should be hidden";
    }
  }
}

}  // namespace
}  // namespace orvan::test
