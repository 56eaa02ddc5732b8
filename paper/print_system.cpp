/*
 * Prints a document by running lp as a child process, with the document in a memory file as its
 * input and a second one catching what it says. SendToPrintSystem returns normally when lp exits
 * with status 0; failures to start, to finish in time or to succeed become a PaperError.
 */
#include "paper/print_system.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "devices/child_process.h"
#include "devices/memory_file.h"
#include "devices/printer_spooler.h"
#include "paper/paper_error.h"

namespace orvan::paper {
namespace {

// A memory file for lp's input or its words; a failure to make or fill one
// is a failed print job.
class JobFile : public MemoryFile {
 public:
  JobFile() : MemoryFile("orvan-cards") {
    if (fd() < 0) Fail(error());
  }
  void Fill(std::string_view bytes) {
    if (const int e = Write(bytes)) Fail(e);
  }

 private:
  [[noreturn]] static void Fail(int e) {
    throw PaperError(std::string("no room for the print job: ") + std::strerror(e));
  }
};

}  // namespace

bool IsPrinterName(std::string_view name) {
  if (name.empty() || name.size() > 127 || name[0] == '-') return false;
  // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
  // negative and refused as control characters.
  for (char c : name)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  return true;
}

void SendToPrintSystem(std::string_view document, const PrintJob& job, std::chrono::milliseconds limit) {
  JobFile input, output;
  input.Fill(document);

  std::vector<std::string> args = {"lp", "-s", "-t", job.title};
  if (!job.destination.empty()) args.insert(args.end(), {"-d", job.destination});
  for (const std::string& o : job.options) args.insert(args.end(), {"-o", o});
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must be complete by now and stay unchanged
  // until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  // The result is itself the error number; errno is not consulted.
  const int rc = ChildSpawn(input.fd(), false, output.fd()).Spawn(&pid, argv.data());
  if (rc != 0)
    throw PaperError(std::string("lp could not be started: ") + std::strerror(rc) +
                     (rc == ENOENT ? std::string(" (") + kLpPackageHint + ")" : std::string()));
  const std::optional<int> status = WaitForChild(pid, Clock::now() + limit);
  // No status means the time ran out. SIGTERM lets lp end by itself, SIGKILL follows two seconds
  // later, and the wait after each collects the child so that no zombie is left. All this can add
  // about four seconds to the limit.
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
  const std::string said = OneLine(output.Read(4096), 4096);
  // The exit status and the signal number are valid only after their own test, hence the order.
  const std::string how = WIFEXITED(*status)     ? "status " + std::to_string(WEXITSTATUS(*status))
                          : WIFSIGNALED(*status) ? "signal " + std::to_string(WTERMSIG(*status))
                                                 : "an unknown end";
  throw PaperError("lp failed (" + how + ")" + (said.empty() ? std::string() : ": " + said));
}

}  // namespace orvan::paper
