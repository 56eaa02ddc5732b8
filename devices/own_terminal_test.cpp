// The program's own terminal named as the modem port or as the printer:
// refused as a device error, never written to, its settings left alone.
// The program is played by a child process whose terminal is a pty.
#include "devices/own_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "devices/printer_file.h"
#include "devices/serial_termios.h"
#include "files/io_error.h"
#include "tests/support/pty_pair.h"

namespace orvan::test {
namespace {

// What one attempt to reach a device gave: "68 own" for a refusal as the
// program's own terminal, the error number alone for another failure, "0"
// for none.
std::string Attempt(const std::function<void()>& f) {
  try {
    f();
  } catch (const IoError& e) {
    const bool own = std::strstr(e.what(), "own terminal") != nullptr;
    return std::to_string(e.number()) + (own ? " own" : "");
  }
  return "0";
}

// Runs the attempts in a child whose terminal is the pty's slave: as its
// controlling terminal and on all three standard descriptors, or (without
// `controlling`) on standard output only. Returns the results, one a line.
std::string InChildOnTerminal(const PtyPair& pty, bool controlling) {
  int results[2];
  if (::pipe(results) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(results[0]);
    ::setsid();
    int fd = ::open(pty.slave_path().c_str(), O_RDWR | (controlling ? 0 : O_NOCTTY));
    if (fd < 0) ::_exit(3);
    for (int target : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
      if (controlling || target == STDOUT_FILENO) ::dup2(fd, target);
    SerialOptions options;
    options.com1 = "/dev/tty";
    options.com2 = pty.slave_path();
    TermiosSerialPorts ports(options);
    FilePrinter tty_printer("/dev/tty"), slave_printer(pty.slave_path());
    std::string out;
    out += Attempt([&] { ports.Open("COM1:2400,N,8,1")->SendLine("ATDT5551234"); }) + "\n";
    out += Attempt([&] { ports.Open("COM2:2400,N,8,1")->SendLine("ATDT5551234"); }) + "\n";
    out += Attempt([&] {
             tty_printer.BeginJob();
             tty_printer.PrintLine("LABEL TEXT");
           }) +
           "\n";
    out += Attempt([&] {
             slave_printer.BeginJob();
             slave_printer.PrintLine("LABEL TEXT");
           }) +
           "\n";
    (void)!::write(results[1], out.data(), out.size());
    ::_exit(0);
  }
  ::close(results[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = ::read(results[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(results[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed";
  return out;
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

TEST(OwnTerminal, AsPortOrPrinterItIsADeviceErrorAndNothingReachesIt) {
  for (bool controlling : {true, false}) {
    PtyPair pty;
    termios before{};
    ASSERT_EQ(::tcgetattr(pty.master(), &before), 0);
    EXPECT_EQ(InChildOnTerminal(pty, controlling), "68 own\n68 own\n68 own\n68 own\n")
        << (controlling ? "controlling terminal" : "standard output");
    EXPECT_EQ(pty.ReadAvailable(), "") << "bytes reached the terminal";
    termios after{};
    ASSERT_EQ(::tcgetattr(pty.master(), &after), 0);
    EXPECT_TRUE(SameSettings(before, after)) << "the terminal's settings changed";
  }
}

// Another terminal is not the program's: it opens as a port.
TEST(OwnTerminal, AnotherTerminalIsNotTheProgramsOwn) {
  PtyPair pty;
  EXPECT_FALSE(NamesOwnTerminal(pty.slave_path()));
  EXPECT_TRUE(NamesOwnTerminal("/dev/tty"));
  EXPECT_FALSE(NamesOwnTerminal("/dev/null"));
}

}  // namespace
}  // namespace orvan::test
