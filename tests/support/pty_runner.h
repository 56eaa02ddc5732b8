#pragma once
// Runs a program on a pseudo-terminal of 80 x 25 for the tests: keys go to
// the terminal, output is read with a deadline, standard error is kept
// apart, and the process is ended by its own id.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvan::test {

struct PtyOptions {
  std::string cwd = ".";
  std::vector<std::string> env;  // NAME=value added to the environment
  // Runs the program through setpriv as user and group 65534 (nobody).
  bool as_nobody = false;
};

// The options of a test run of the program in `folder`: no sound, and no
// leak report from ASan (a killed or signalled run leaves its heap behind).
inline PtyOptions QuietRunIn(const std::string& folder) {
  PtyOptions opt;
  opt.cwd = folder;
  opt.env = {"ASAN_OPTIONS=detect_leaks=0", "ORVAN_SOUND=off"};
  return opt;
}

class PtyProcess {
 public:
  PtyProcess(const std::vector<std::string>& argv, const PtyOptions& options);
  ~PtyProcess();  // kills the process if it still runs
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  pid_t pid() const { return pid_; }
  void Send(std::string_view bytes);
  // Waits until the program has read everything sent so far (true), or the
  // time is up. A lone ESC must be read before the next key is sent: ESC
  // and a key that arrive together are one key.
  bool WaitUntilRead(std::chrono::milliseconds limit);
  // Waits until the program has read all its input and waits for a key
  // with nothing held back: blocked in poll without a time-out (a pending
  // ESC waits with the ESC delay). False at the limit or when it is gone.
  bool WaitUntilIdle(std::chrono::milliseconds limit);
  // The bytes that wait on the program's side of the terminal.
  bool PendingInput(int* pending) const;
  // Reads output until `text` has appeared in it (true) or the time is up.
  bool WaitForOutput(std::string_view text, std::chrono::milliseconds limit);
  // Reads output as it comes until `done` (asked after every read, and
  // first) holds (true) or the time is up.
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit);
  // Waits for the end; the exit status (128 + n for signal n), or nullopt
  // when the time ran out.
  std::optional<int> Wait(std::chrono::milliseconds limit);
  // SIGKILL by pid, then reaps the process.
  void Kill();

  const std::string& output() const { return output_; }  // everything the terminal got
  std::string errors();                                  // everything on standard error

 private:
  void Pump(std::chrono::milliseconds limit);  // reads what is there within `limit`
  void DrainErrors();

  pid_t pid_ = -1;
  long long sent_at_reads_ = -1;  // the program's read calls when input was last sent
  int master_ = -1;
  int err_ = -1;
  std::optional<int> status_;
  std::string output_;
  std::string errors_;
};

}  // namespace orvan::test
