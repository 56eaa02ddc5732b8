#include "callers/ring.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "callers/caller_names.h"
#include "callers/phone_match.h"
#include "devices/child_process.h"
#include "devices/modem_settings.h"
#include "devices/serial_device_string.h"
#include "files/files.h"
#include "files/io_error.h"
#include "text/show_controls.h"
#include "text/text_format.h"

namespace orvan::callers {
namespace {

using std::chrono::steady_clock;
using std::chrono::system_clock;

// The commands that turn caller ID on, tried in turn: the standard one,
// then the older one of the Rockwell and U.S. Robotics modems.
constexpr const char* kCallerIdCommands[] = {"AT+VCID=1", "AT#CID=1"};

// A line from the modem is never longer than this; the rest of a longer
// one (noise) is dropped.
constexpr size_t kLongestLine = 256;

std::string Seconds(std::chrono::milliseconds t) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(t.count()) / 1000.0);
  return text;
}

std::string WithheldWord(Withheld w) { return w == Withheld::kPrivate ? "private" : "out of area"; }

// The bytes from the modem cut into lines at CR or LF; NUL bytes dropped.
class LineSplitter {
 public:
  template <class F>
  void Feed(std::string_view bytes, F&& each_line) {
    for (char c : bytes) {
      if (c == '\r' || c == '\n') {
        if (!partial_.empty()) each_line(std::string_view(partial_));
        partial_.clear();
      } else if (c != '\0' && partial_.size() < kLongestLine) {
        partial_.push_back(c);
      }
    }
  }

 private:
  std::string partial_;
};

class Listener {
 public:
  Listener(const RingOptions& o, const CardLoader& cards, std::ostream& out, std::ostream& err, int stop_fd)
      : o_(o), cards_(cards), out_(out), err_(err), stop_fd_(stop_fd) {}

  int Run(const SerialOptions& serial) {
    std::string device_string;
    try {
      Folder folder(o_.dir);
      const ModemSettings settings = ReadModemSettings(folder);
      const std::string port = o_.port ? std::to_string(*o_.port) : settings.ComPort;
      device_string = DeviceString(port, settings.BaudRate);
      port_ = OpenTermiosPort(serial, device_string, PortHolder::kListener);
    } catch (const IoError& e) {
      return Fail(e.what());
    }
    // From here on the port is given back however the listening ends.
    try {
      if (!TurnOnCallerId()) return status_;
      err_ << "orvan-cards: listening for calls on " << ShowControls(port_->path()) << " ("
           << ShowControls(device_string) << "), caller ID on" << std::endl;
      while (!stopped_) {
        switch (Wait(tracker_.Deadline())) {
          case Wake::kPort:
            if (!ReadPort([this](std::string_view line) { Handle(ReadModemLine(line)); })) return Gone();
            break;
          case Wake::kStop:
          case Wake::kTimeout:
            break;
        }
        if (std::optional<CallerId> call = tracker_.Due(steady_clock::now())) Tell(*call);
        Reap();
      }
    } catch (const IoError& e) {
      return Fail(e.what());
    }
    return status_;
  }

 private:
  enum class Wake { kPort, kStop, kTimeout };

  int Fail(const std::string& why) {
    err_ << "orvan-cards: " << ShowControls(why) << std::endl;
    return 1;
  }

  // The modem went away: the call it was in the middle of is told with
  // what came of it.
  int Gone() {
    if (std::optional<CallerId> call = tracker_.Flush()) Tell(*call);
    Reap();
    return Fail("serial " + port_->path() + ": " + gone_ + " (the modem went away)");
  }

  // Sends the caller ID commands until the modem takes one. False when it
  // takes none or the listening is to end (status_ says how).
  bool TurnOnCallerId() {
    std::string refused;
    for (const char* command : kCallerIdCommands) {
      port_->Write(std::string(command) + "\r");
      const steady_clock::time_point deadline = steady_clock::now() + o_.reply_wait;
      std::optional<ModemLineKind> reply;
      while (!reply && !stopped_) {
        switch (Wait(deadline)) {
          case Wake::kPort:
            if (!ReadPort([&](std::string_view line) {
                  const ModemLine l = ReadModemLine(line);
                  if (l.kind == ModemLineKind::kOk || l.kind == ModemLineKind::kError)
                    reply = l.kind;
                  else
                    Handle(l);
                })) {
              status_ = Gone();
              return false;
            }
            break;
          case Wake::kStop:
            break;
          case Wake::kTimeout:
            if (steady_clock::now() < deadline) break;
            status_ = Fail("serial " + port_->path() + ": the modem does not answer " + command + " (no reply in " +
                           Seconds(o_.reply_wait) + ")");
            return false;
        }
      }
      if (stopped_) return false;
      if (reply == ModemLineKind::kOk) return true;
      refused += std::string(refused.empty() ? "" : " and ") + command;
    }
    status_ = Fail("serial " + port_->path() + ": the modem has no caller ID: it answered ERROR to " + refused);
    return false;
  }

  // Sleeps until the port or `stop_fd` has something, or until `deadline`.
  Wake Wait(std::optional<steady_clock::time_point> deadline) {
    std::array<pollfd, 2> fds{pollfd{port_->fd(), POLLIN, 0}, pollfd{stop_fd_, POLLIN, 0}};
    const int n = ::poll(fds.data(), fds.size(), deadline ? MillisecondsUntil(*deadline) : -1);
    if (n < 0) {
      if (errno == EINTR) return Wake::kStop;  // the signal's byte is read next time
      throw IoError(err::kDeviceFault, std::string("poll: ") + std::strerror(errno));
    }
    if (fds[1].revents != 0) {
      char bytes[64];
      const ssize_t got = ::read(stop_fd_, bytes, sizeof bytes);
      // 'q', or the other end closed: the end.
      if (got == 0 || (got > 0 && std::memchr(bytes, 'q', static_cast<size_t>(got)) != nullptr)) stopped_ = true;
      return Wake::kStop;
    }
    if (fds[0].revents != 0) return Wake::kPort;
    return Wake::kTimeout;
  }

  // Reads what the port has and hands on its lines; false when the port is
  // gone (`gone_` says how).
  template <class F>
  bool ReadPort(F&& each_line) {
    char bytes[512];
    const ssize_t n = ::read(port_->fd(), bytes, sizeof bytes);
    if (n > 0) {
      splitter_.Feed(std::string_view(bytes, static_cast<size_t>(n)), each_line);
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    gone_ = n == 0 ? "read: hung up" : std::string("read: ") + std::strerror(errno);
    return false;
  }

  void Handle(const ModemLine& line) {
    if (std::optional<CallerId> call = tracker_.Line(line, steady_clock::now(), system_clock::now())) Tell(*call);
  }

  void Tell(const CallerId& call) {
    std::vector<CardRecord> cards;
    bool read = true;
    try {
      cards = cards_();
    } catch (const IoError& e) {
      Fail(e.what());
      read = false;
    }
    CallLine line = LineOfCall(call, cards, o_.region);
    if (!read) line.who = "(the card file cannot be read)";
    out_ << line.Text() << std::endl;
    if (!out_) {
      status_ = Fail("standard output: write failed");
      stopped_ = true;
      return;
    }
    if (!o_.exec.empty()) Exec(line);
  }

  // The program of --exec, with the number and the who of the line, run
  // directly: no shell sees them. Its output goes to standard error.
  void Exec(const CallLine& line) {
    std::string program = o_.exec, number = line.number, who = line.who;
    char* argv[] = {program.data(), number.data(), who.data(), nullptr};
    pid_t pid = -1;
    if (const int rc = ChildSpawn(-1, false, STDERR_FILENO).Spawn(&pid, argv); rc != 0) {
      Fail("ring --exec: cannot start " + o_.exec + ": " + std::strerror(rc));
      return;
    }
    children_.push_back(pid);
  }

  void Reap() {
    std::erase_if(children_, [this](pid_t pid) {
      int status = 0;
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == 0) return false;
      if (done > 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        Fail("ring --exec: " + o_.exec + " ended with status " + std::to_string(WEXITSTATUS(status)));
      else if (done > 0 && WIFSIGNALED(status))
        Fail("ring --exec: " + o_.exec + " ended by signal " + std::to_string(WTERMSIG(status)));
      return true;
    });
  }

  const RingOptions& o_;
  const CardLoader& cards_;
  std::ostream& out_;
  std::ostream& err_;
  int stop_fd_;
  std::unique_ptr<TermiosPort> port_;
  LineSplitter splitter_;
  CallTracker tracker_;
  std::vector<pid_t> children_;
  std::string gone_;
  bool stopped_ = false;
  int status_ = 0;
};

}  // namespace

CallLine LineOfCall(const CallerId& call, const std::vector<CardRecord>& cards, const std::string& region) {
  CallLine line;
  const std::time_t t = system_clock::to_time_t(call.when);
  std::tm local{};
  ::localtime_r(&t, &local);
  char time[32];
  line.time = std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &local) ? time : "";

  line.number = call.number_withheld != Withheld::kNo ? WithheldWord(call.number_withheld)
                : call.number.empty()                 ? "no number"
                                                      : call.number;
  if (!call.number.empty()) {
    for (const CallerMatch& m : FindCaller(call.number, cards, region).matches)
      line.who += (line.who.empty() ? "" : "; ") + MatchText(cards[m.card], m.place);
  }
  if (line.who.empty()) {
    line.who = "not in the cards";
    if (call.name_withheld != Withheld::kNo)
      line.who += ": " + WithheldWord(call.name_withheld);
    else if (!call.name.empty())
      line.who += ": " + call.name;
  }
  return line;
}

int ListenForCalls(const RingOptions& options, const SerialOptions& serial, const CardLoader& cards, std::ostream& out,
                   std::ostream& err, int stop_fd) {
  return Listener(options, cards, out, err, stop_fd).Run(serial);
}

}  // namespace orvan::callers
