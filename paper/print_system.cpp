#include "paper/print_system.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "devices/child_process.h"
#include "paper/paper_error.h"

namespace orvan::paper {
namespace {

// A file in memory, closed at the end of the scope.
class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("orvan-cards", MFD_CLOEXEC)) {
    if (fd_ < 0) throw PaperError(std::string("no room for the print job: ") + std::strerror(errno));
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  int fd() const { return fd_; }

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw PaperError(std::string("no room for the print job: ") + std::strerror(errno));
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    ::lseek(fd_, 0, SEEK_SET);
  }
  // What was written to it, at most `limit` bytes.
  std::string Read(size_t limit) const {
    std::string out(limit, '\0');
    const ssize_t n = ::pread(fd_, out.data(), limit, 0);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
  }

 private:
  int fd_;
};

// lp's own words on one line: line breaks as "; ", other control codes
// left out.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      if (!out.empty() && out.back() != ' ') out += "; ";
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
      out += c;
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
  return out;
}

}  // namespace

bool IsPrinterName(std::string_view name) {
  if (name.empty() || name.size() > 127 || name[0] == '-') return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  return true;
}

void SendToPrintSystem(std::string_view document, const PrintJob& job, std::chrono::milliseconds limit) {
  MemoryFile input, output;
  input.Write(document);

  std::vector<std::string> args = {"lp", "-s", "-t", job.title};
  if (!job.destination.empty()) args.insert(args.end(), {"-d", job.destination});
  for (const std::string& o : job.options) args.insert(args.end(), {"-o", o});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int rc = ChildSpawn(input.fd(), false, output.fd()).Spawn(&pid, argv.data());
  if (rc != 0)
    throw PaperError(std::string("lp could not be started: ") + std::strerror(rc) +
                     (rc == ENOENT ? " (lp comes with Debian's cups-client)" : ""));
  const std::optional<int> status = WaitForChild(pid, Clock::now() + limit);
  if (!status) {
    ::kill(pid, SIGTERM);
    if (!WaitForChild(pid, Clock::now() + std::chrono::seconds(2))) {
      ::kill(pid, SIGKILL);
      WaitForChild(pid, Clock::now() + std::chrono::seconds(2));
    }
    throw PaperError("lp did not finish within " + std::to_string(limit.count()) +
                     " ms and was stopped; the job may not print");
  }
  if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return;
  const std::string said = OneLine(output.Read(4096));
  const std::string how = WIFEXITED(*status)     ? "status " + std::to_string(WEXITSTATUS(*status))
                          : WIFSIGNALED(*status) ? "signal " + std::to_string(WTERMSIG(*status))
                                                 : "an unknown end";
  throw PaperError("lp failed (" + how + ")" + (said.empty() ? std::string() : ": " + said));
}

}  // namespace orvan::paper
