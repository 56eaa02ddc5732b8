#pragma once
// A modem with caller ID stood in by a pseudo-terminal: the program opens
// the slave by its path; a thread of the test answers the commands it sends
// (echoing them, as a modem does, then OK or the reply set for the
// command), and the test sends the lines of calls as a modem does.
#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/pty_pair.h"

namespace orvan::test {

class StandInModem {
 public:
  StandInModem();
  ~StandInModem();
  StandInModem(const StandInModem&) = delete;
  StandInModem& operator=(const StandInModem&) = delete;

  const std::string& path() const { return pty_.slave_path(); }
  // The test's own hold on the port (so that the modem's side works before
  // and after the program has it), through which its settings are read.
  int port() const { return port_; }
  termios Settings() const;

  // What the modem answers to `command` instead of OK ("ERROR"); an empty
  // reply answers nothing at all.
  void Reply(const std::string& command, const std::string& reply);
  // Waits until the program has sent `command` and had its answer.
  bool WaitForCommand(std::string_view command, std::chrono::milliseconds limit);
  std::vector<std::string> Commands();

  // Bytes as the modem sends them.
  void Send(std::string_view bytes);
  // A call as a modem with caller ID tells it: RING, DATE, TIME, NMBR, NAME
  // (the name left out when empty), RING.
  void Call(std::string_view number, std::string_view name);
  // The modem goes away: its side of the pseudo-terminal closes, and what
  // the program has not read yet is lost.
  void GoAway();

 private:
  void Answer();

  PtyPair pty_;
  int port_ = -1;
  int wake_[2] = {-1, -1};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::string> replies_;
  std::vector<std::string> commands_;  // answered
  std::thread answerer_;
};

}  // namespace orvan::test
