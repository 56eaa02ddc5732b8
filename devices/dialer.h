#pragma once
// A phone handler that places calls in place of the modem: a program given
// one tel: URI (a softphone, or a paired mobile phone reached through
// `xdg-open`). Dialling throws IoError with a number of the device group:
// 68 when the program cannot be started, 25 when it reports a failure.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "devices/child_process.h"

namespace orvan {

class Dialer {
 public:
  virtual ~Dialer() = default;
  // Hands the call, a URI such as "tel:12125550100", to the phone handler.
  // Any waiting for it is done in `wait` (the program waits through its
  // console, which keeps the keyboard and the signals in hand meanwhile).
  virtual void Dial(std::string_view uri, const ReadableWait& wait) = 0;
  void Dial(std::string_view uri) { Dial(uri, PollReadable); }
};

// How long a dial waits for the handler to end before leaving it running.
inline constexpr std::chrono::milliseconds kDialerWait{10000};

// Runs `program` (searched on PATH unless it holds a slash) directly, with
// no shell, the URI as its only argument, standard input, output and
// errors on /dev/null, and in a session of its own without a controlling
// terminal, so that it can neither read nor write the program's terminal
// (not even through /dev/tty) nor take its signals. A dial waits up to
// `wait` for it to end: status 0 is a call placed, any other status or
// death by a signal a failure. One still running at the deadline counts as
// placed and runs on; it is reaped when it ends, as is one whose wait ends
// by a signal.
class ProgramDialer : public Dialer {
 public:
  explicit ProgramDialer(std::string program, std::chrono::milliseconds wait = kDialerWait);
  ~ProgramDialer() override;
  ProgramDialer(const ProgramDialer&) = delete;
  ProgramDialer& operator=(const ProgramDialer&) = delete;

  using Dialer::Dial;
  void Dial(std::string_view uri, const ReadableWait& wait) override;

 private:
  void ReapLater(pid_t pid);
  void SweepStrays();

  std::string program_;
  std::chrono::milliseconds wait_;
  // Handlers left running whose reaper thread could not be started: reaped
  // at the next dial or at the end.
  std::vector<pid_t> strays_;
};

}  // namespace orvan
