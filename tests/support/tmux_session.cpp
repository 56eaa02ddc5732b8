/*
 * Drives a tmux server of the test's own by running the tmux command once for each request.
 * RunTool spawns a command and gathers its output, T and Quietly put the server's socket before
 * the arguments, and the other methods build on these. The constructor notes the server's process
 * id and socket path while it is up, because the destructor needs both after the server may have
 * stopped answering.
 */
#include "tests/support/tmux_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

extern char** environ;

namespace orvan::test {

std::optional<std::string> RunTool(const std::vector<std::string>& args, bool keep_output) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (keep_output) {
    // Only standard output is caught; errors still go where the test's own go.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // Both pipe ends are closed in the child after the dup2, so that its standard output is the only
  // write end it holds.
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
  // Reads to the end before waitpid: a child with more output than the pipe holds would block, and
  // waiting for it first would never finish.
  for (ssize_t n; spawned == 0 && (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

TmuxSession::TmuxSession(const std::string& name, const std::string& folder, const std::string& binary)
    : socket_(name + "-" + std::to_string(::getpid())) {
  const std::string run = "cd '" + folder + "' && exec env TERM=tmux-256color ORVAN_SOUND=off " +
                          "ASAN_OPTIONS=detect_leaks=0 '" + binary + "'";
  // The configuration is /dev/null, so the user's own tmux settings cannot change the test.
  started_ = RunTool({"tmux", "-L", socket_, "-f", "/dev/null", "new-session", "-d", "-s", "orvan", "-x", "80", "-y",
                      "25", run},
                     false)
                 .has_value();
  if (!started_) return;
  // The answer ends in a newline, where atoi stops; if the command fails, server_ stays -1 and the
  // destructor sends no signal.
  if (auto pid = T({"display", "-p", "-t", "orvan", "#{pid}"})) server_ = std::atoi(pid->c_str());
  if (auto path = T({"display", "-p", "-t", "orvan", "#{socket_path}"}))
    socket_path_ = path->substr(0, path->find('\n'));
}

TmuxSession::~TmuxSession() {
  if (!started_) return;
  Quietly({"kill-server"});  // gone already when its last pane closed
  // Signal 0 only asks whether the process exists.
  if (server_ > 0 && ::kill(server_, 0) == 0) ::kill(server_, SIGKILL);
  if (!socket_path_.empty()) ::unlink(socket_path_.c_str());
}

std::optional<std::string> TmuxSession::T(std::vector<std::string> args) const {
  args.insert(args.begin(), {"tmux", "-L", socket_});
  return RunTool(args);
}

void TmuxSession::Quietly(std::vector<std::string> args) const {
  args.insert(args.begin(), {"tmux", "-L", socket_});
  RunTool(args, false);
}

void TmuxSession::Keys(const std::string& literal) const {
  // With -l the text "Enter" is typed as five letters; Key sends it as the key.
  if (!literal.empty()) T({"send-keys", "-t", "orvan", "-l", literal});
}

void TmuxSession::Key(const std::string& name) const { T({"send-keys", "-t", "orvan", name}); }

std::string TmuxSession::Text() const { return T({"capture-pane", "-p", "-t", "orvan"}).value_or(""); }

bool TmuxSession::WaitFor(const std::string& text, std::chrono::seconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string before;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string now = Text();
    // `before` starts empty, so a window with text needs at least two captures, and one still
    // being drawn is not accepted.
    if (now.find(text) != std::string::npos && now == before) return true;
    before = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

pid_t TmuxSession::PanePid() const {
  const std::optional<std::string> pid = T({"display", "-p", "-t", "orvan", "#{pane_pid}"});
  return pid ? static_cast<pid_t>(std::atoi(pid->c_str())) : -1;
}

}  // namespace orvan::test
