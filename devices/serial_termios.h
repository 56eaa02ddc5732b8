#pragma once
// Serial ports reached through POSIX termios: the port number of the device
// string picks one of two device paths.
#include <termios.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "devices/modem_lines.h"
#include "devices/serial.h"

namespace orvan {

struct SerialOptions {
  std::string com1 = "/dev/ttyS0";
  std::string com2 = "/dev/ttyS1";
  std::shared_ptr<ModemLines> lines = SystemModemLines();
  // Opening waits this long for data-set-ready; sending waits this long
  // each for clear-to-send and data-set-ready.
  std::chrono::milliseconds open_wait{10000};
  std::chrono::milliseconds send_wait{1000};
  std::chrono::milliseconds poll_interval{10};
};

// Who holds an open port. A call holds it alone; a listener for calls
// (orvan-cards ring) holds it too, in a way that a call trying to open the
// port recognises, so that the refusal can name it. The hold is a flock on
// the open device: it is the device's own, whatever path or folder reached
// it, it ends with the holder's process, and terminal programs that lock
// their port (picocom) meet the same refusal.
enum class PortHolder { kCall, kListener };

// The causes of a port refused because it is held.
inline constexpr const char* kModemInUseByListener = "the modem is in use by orvan-cards ring";
inline constexpr const char* kModemInUseByCall =
    "the modem is in use by another program (a call of orvan, or a terminal program)";

// One open port, raw 8N1 at its speed, held against the other holders.
class TermiosPort {
 public:
  TermiosPort(int fd, std::string path, const SerialOptions& options, PortHolder holder)
      : fd_(fd), path_(std::move(path)), options_(options), holder_(holder) {}
  ~TermiosPort() { Release(false); }
  TermiosPort(const TermiosPort&) = delete;
  TermiosPort& operator=(const TermiosPort&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  bool has_lines() const { return has_lines_; }

  // Writes every byte. Throws IoError (57 when the device went away).
  void Write(std::string_view bytes);
  // Waits until `bit` (TIOCM_DSR, TIOCM_CTS) is up, for at most `limit`.
  // Throws IoError 24 on time-out.
  void WaitForLine(int bit, std::chrono::milliseconds limit, const char* what);
  // Gives the port back, never failing (a second call does nothing): the
  // output drained where asked; for a call DTR and RTS lowered (the modem
  // goes on hook), for a listener left as they are; then the settings the
  // port had when it was opened, and the descriptor closed.
  void Release(bool drain);

  // Used while opening.
  void KeepSettings(const termios& settings) {
    saved_ = settings;
    have_saved_ = true;
  }
  void set_has_lines() { has_lines_ = true; }

 private:
  int fd_;
  std::string path_;
  SerialOptions options_;
  PortHolder holder_;
  bool has_lines_ = false;
  termios saved_{};
  bool have_saved_ = false;
};

// Opens the port of `device_string` for `holder`: held (or refused with
// IoError 25 and the cause above), raw 8N1 at the speed, DTR and RTS
// raised and data-set-ready awaited where the device has modem lines.
// Throws IoError: 64 malformed string or a speed the device refused,
// 68 no such device, 24 DSR time-out, 25/57 any other device failure.
std::unique_ptr<TermiosPort> OpenTermiosPort(const SerialOptions& options, std::string_view device_string,
                                             PortHolder holder);

class TermiosSerialPorts : public SerialPorts {
 public:
  explicit TermiosSerialPorts(SerialOptions options) : options_(std::move(options)) {}
  // The port for a call; the errors of OpenTermiosPort.
  std::unique_ptr<SerialLine> Open(std::string_view device_string) override;
  const SerialOptions& options() const { return options_; }

 private:
  SerialOptions options_;
};

// The termios speed constant for a speed of the list; 0 for any other.
unsigned SpeedConstant(int baud);

}  // namespace orvan
