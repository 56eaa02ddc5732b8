/*
 * Plays a modem on the master side of a pseudo-terminal, whose slave path the program under test
 * opens as its port. One thread answers commands through Send, while the test uses Send for rings
 * and caller ID; mutex_ guards the writes, the replies and the list of commands. Closing the write
 * end of wake_ ends the thread.
 */
#include "callers/testing/stand_in_modem.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

namespace orvan::test {

StandInModem::StandInModem() {
  // Holding the slave side open keeps the master from reading a hangup when the program closes its
  // port, and lets Settings read the terminal.
  port_ = ::open(pty_.slave_path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (port_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("stand-in modem");
  answerer_ = std::thread([this] { Answer(); });
}

StandInModem::~StandInModem() {
  GoAway();
  ::close(port_);
  ::close(wake_[0]);
}

termios StandInModem::Settings() const {
  termios t{};
  ::tcgetattr(port_, &t);
  return t;
}

void StandInModem::Reply(const std::string& command, const std::string& reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_[command] = reply;
}

bool StandInModem::WaitForCommand(std::string_view command, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A command that came before the wait counts too.
  return changed_.wait_for(lock, limit, [&] {
    for (const std::string& c : commands_)
      if (c == command) return true;
    return false;
  });
}

std::vector<std::string> StandInModem::Commands() {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

void StandInModem::Send(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pty_.master() < 0) return;
  size_t done = 0;
  // Gives up after 100 tries of up to 100 ms each, about 10 s, when nobody reads.
  for (int tries = 0; done < bytes.size() && tries < 100; ++tries) {
    pollfd p{pty_.master(), POLLOUT, 0};
    ::poll(&p, 1, 100);
    const ssize_t n = ::write(pty_.master(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    if (n > 0) done += static_cast<size_t>(n);
  }
}

void StandInModem::Call(std::string_view number, std::string_view name) {
  std::string call = "\r\nRING\r\n\r\nDATE = 1221\r\nTIME = 1405\r\nNMBR = " + std::string(number) + "\r\n";
  if (!name.empty()) call += "NAME = " + std::string(name) + "\r\n";
  Send(call + "\r\nRING\r\n");
}

void StandInModem::GoAway() {
  // Makes a second call, such as the destructor's, do nothing.
  if (!answerer_.joinable()) return;
  ::close(wake_[1]);
  // Joined before the lock is taken, since Answer locks mutex_ itself and might never finish.
  answerer_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  pty_.CloseMaster();
}

// Reads the commands the program sends, each ended by CR, and answers each
// as a modem with echo on: the command, then its reply.
void StandInModem::Answer() {
  std::string partial;
  for (;;) {
    pollfd fds[2] = {{pty_.master(), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    char bytes[256];
    const ssize_t n = ::read(pty_.master(), bytes, sizeof bytes);
    if (n <= 0) {
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      return;
    }
    // A read may end inside a command; the rest waits for its CR.
    partial.append(bytes, static_cast<size_t>(n));
    for (size_t cr; (cr = partial.find('\r')) != std::string::npos;) {
      const std::string command = partial.substr(0, cr);
      partial.erase(0, cr + 1);
      std::string reply = "OK";
      {
        // Released before Send, which takes the same mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto set = replies_.find(command); set != replies_.end()) reply = set->second;
      }
      Send(command + "\r" + (reply.empty() ? "" : "\r\n" + reply + "\r\n"));
      std::lock_guard<std::mutex> lock(mutex_);
      // Recorded after the reply is sent, so that what a test sends after WaitForCommand follows
      // it.
      commands_.push_back(command);
      changed_.notify_all();
    }
  }
}

}  // namespace orvan::test
