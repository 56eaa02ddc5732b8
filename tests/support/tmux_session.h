#pragma once
// The program in a real terminal for the tests: a private tmux server with
// one 80 x 25 window running it in a folder. Keys go in with send-keys, the
// window comes back with capture-pane; the server is ended by the session's
// own socket and id, never by name.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orvan::test {

// Runs a program with these arguments; its standard output, or nullopt when
// it could not run or did not exit with status 0. A command that leaves a
// process behind (tmux starting its server) gets no pipe, which the process
// would hold open: `keep_output` false sends its output and errors to
// /dev/null.
std::optional<std::string> RunTool(const std::vector<std::string>& args, bool keep_output = true);

class TmuxSession {
 public:
  // Starts `binary` in `folder` on a server named `name` and this
  // process's id, with TERM=tmux-256color and no sound.
  TmuxSession(const std::string& name, const std::string& folder, const std::string& binary);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;
  bool started() const { return started_; }

  // A tmux command on this server.
  std::optional<std::string> T(std::vector<std::string> args) const;
  // The same, with nothing of its output kept (kill-pane, whose server may
  // end with it).
  void Quietly(std::vector<std::string> args) const;
  void Keys(const std::string& literal) const;  // typed as it is
  void Key(const std::string& name) const;      // a key by tmux's name: Tab, Down, Enter
  std::string Text() const;                     // the window's text, a row a line
  // Waits until the window shows `text` and two captures 100 ms apart
  // agree, at most `limit`.
  bool WaitFor(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(20)) const;
  // The process the window runs (the program: it is started with exec).
  pid_t PanePid() const;

 private:
  std::string socket_;
  std::string socket_path_;
  bool started_ = false;
  pid_t server_ = -1;
};

}  // namespace orvan::test
