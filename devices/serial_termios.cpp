#include "devices/serial_termios.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "devices/own_terminal.h"
#include "devices/serial_device_string.h"
#include "files/io_error.h"

namespace orvan {

namespace {

using Clock = std::chrono::steady_clock;

struct SpeedEntry {
  int baud;
  speed_t constant;
};

// glibc's speed_t values are not the speeds themselves (B300 == 7), so every
// speed goes through this table.
constexpr SpeedEntry kSpeedTable[] = {
    {75, B75},     {110, B110},   {150, B150},   {300, B300},   {600, B600},     {1200, B1200},
    {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600}, {19200, B19200},
};

// Every failure of the port is a device failure: a missing device is "not
// installed", a time-out is 24, an I/O error 57, anything else a fault.
int SerialErrorNumber(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
      return err::kDeviceUnavailable;
    case ETIMEDOUT:
      return err::kDeviceTimeout;
    case EIO:
      return err::kDeviceIo;
    default:
      return err::kDeviceFault;
  }
}

[[noreturn]] void Fail(int e, const std::string& op, const std::string& path) {
  throw IoError(SerialErrorNumber(e), "serial " + path + ": " + op + ": " + std::strerror(e));
}

// A call's line: the port, held alone.
class TermiosLine : public SerialLine {
 public:
  explicit TermiosLine(std::unique_ptr<TermiosPort> port, const SerialOptions& options)
      : port_(std::move(port)), send_wait_(options.send_wait) {}

  void SendLine(std::string_view text) override {
    if (port_->fd() < 0) throw IoError(err::kDeviceFault, "serial " + port_->path() + ": port is closed");
    if (port_->has_lines()) {
      port_->WaitForLine(TIOCM_CTS, send_wait_, "clear-to-send");
      port_->WaitForLine(TIOCM_DSR, send_wait_, "data-set-ready");
    }
    std::string bytes(text);
    bytes.push_back('\r');
    port_->Write(bytes);
  }

  // Closing never fails: the output is drained, DTR and RTS go down (the
  // modem hangs up) and the descriptor is released. A line dropped without
  // Close is released without the drain.
  void Close() override { port_->Release(true); }

 private:
  std::unique_ptr<TermiosPort> port_;
  std::chrono::milliseconds send_wait_;
};

// Holds the open device for `holder` (see PortHolder): a call takes the
// lock alone; a listener takes it alone to be sure nobody holds the port,
// then shares it, which tells a call trying the port who has it. A second
// listener finds the shared lock and is refused the same way.
void HoldPort(int fd, const std::string& path, PortHolder holder) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // A device that cannot be locked at all is used without the lock.
    if (errno != EWOULDBLOCK) return;
    const bool listener = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    throw IoError(err::kDeviceFault, "serial " + path + ": " + (listener ? kModemInUseByListener : kModemInUseByCall));
  }
  if (holder == PortHolder::kListener && ::flock(fd, LOCK_SH | LOCK_NB) != 0)
    // Changing the lock lets go of it for a moment: a call took it then.
    throw IoError(err::kDeviceFault, "serial " + path + ": " + kModemInUseByCall);
}

// Puts the port into raw 8N1 at `speed` and checks that the device took it.
void SetLine(int fd, speed_t speed, const std::string& path) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) Fail(errno, "read settings", path);
  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD | HUPCL;
  if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0)
    throw IoError(err::kBadFileName, "serial " + path + ": speed refused");
  if (::tcsetattr(fd, TCSANOW, &t) != 0) Fail(errno, "set settings", path);
  // tcsetattr succeeds when any one change took effect: read them back.
  termios back{};
  if (::tcgetattr(fd, &back) != 0) Fail(errno, "read settings", path);
  if (::cfgetispeed(&back) != speed || ::cfgetospeed(&back) != speed)
    throw IoError(err::kBadFileName, "serial " + path + ": device refused the speed");
  const tcflag_t wanted = CS8 | CLOCAL | CREAD;
  if ((back.c_cflag & (CSIZE | PARENB | CSTOPB | CLOCAL | CREAD)) != wanted)
    throw IoError(err::kDeviceFault, "serial " + path + ": device refused 8N1");
}

}  // namespace

unsigned SpeedConstant(int baud) {
  for (const SpeedEntry& e : kSpeedTable)
    if (e.baud == baud) return e.constant;
  return 0;
}

void TermiosPort::Write(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno, "write", path_);
    }
    if (n == 0) Fail(EIO, "write", path_);
    done += static_cast<size_t>(n);
  }
}

void TermiosPort::WaitForLine(int bit, std::chrono::milliseconds limit, const char* what) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    int bits = 0;
    if (options_.lines->Get(fd_, &bits) != 0) Fail(errno, "read modem lines", path_);
    if (bits & bit) return;
    if (Clock::now() >= deadline) throw IoError(err::kDeviceTimeout, "serial " + path_ + ": no " + what);
    std::this_thread::sleep_for(options_.poll_interval);
  }
}

void TermiosPort::Release(bool drain) {
  if (fd_ < 0) return;
  if (drain) ::tcdrain(fd_);
  if (has_lines_ && holder_ == PortHolder::kCall) options_.lines->Lower(fd_, TIOCM_DTR | TIOCM_RTS);
  // A port shared with something else is left as it was found.
  if (have_saved_) ::tcsetattr(fd_, TCSANOW, &saved_);
  ::close(fd_);
  fd_ = -1;
}

std::unique_ptr<TermiosPort> OpenTermiosPort(const SerialOptions& options, std::string_view device_string,
                                             PortHolder holder) {
  const SerialConfig config = ParseDeviceString(device_string);
  const speed_t speed = SpeedConstant(config.baud);
  const std::string& path = config.port == 1 ? options.com1 : options.com2;
  if (path.empty())
    throw IoError(err::kDeviceUnavailable, "serial port " + std::to_string(config.port) + ": no device");

  // The program's own terminal is never opened: the dial line would land on
  // the screen and the terminal would be left raw at the modem's speed.
  if (NamesOwnTerminal(path))
    throw IoError(err::kDeviceUnavailable, "serial " + path + ": is the program's own terminal");
  // Not made the controlling terminal; O_NONBLOCK only so that the open
  // does not wait for carrier.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) Fail(errno, "open", path);
  struct stat st;
  if (::fstat(fd, &st) == 0 && IsOwnTerminal(st)) {  // the path changed since the check
    ::close(fd);
    throw IoError(err::kDeviceUnavailable, "serial " + path + ": is the program's own terminal");
  }
  auto port = std::make_unique<TermiosPort>(fd, path, options, holder);
  // From here on `port` owns the descriptor and releases it on any failure.
  // The hold comes before any setting is touched: a port held by another is
  // left exactly as its holder has it.
  HoldPort(fd, path, holder);
  termios found{};
  if (::tcgetattr(fd, &found) == 0) port->KeepSettings(found);
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) Fail(errno, "fcntl", path);
  SetLine(fd, speed, path);

  if (options.lines->Raise(fd, TIOCM_DTR | TIOCM_RTS) != 0) {
    if (errno != ENOTTY) Fail(errno, "raise DTR and RTS", path);
    return port;  // no modem lines (a pseudo-terminal): a plain byte stream
  }
  port->set_has_lines();
  port->WaitForLine(TIOCM_DSR, options.open_wait, "data-set-ready");
  return port;
}

std::unique_ptr<SerialLine> TermiosSerialPorts::Open(std::string_view device_string) {
  return std::make_unique<TermiosLine>(OpenTermiosPort(options_, device_string, PortHolder::kCall), options_);
}

}  // namespace orvan
