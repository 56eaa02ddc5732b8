// The machine's printers, through real files and real processes: a file
// named by ORVAN_PRINTER, and stand-in lp scripts on PATH.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devices/printer_spooler.h"
#include "devices/system_devices.h"
#include "files/io_error.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace orvan::test {
namespace {

// What one print job did: the error numbers raised by each line (0 for a
// line that went through) and by the end of the job, and the report of
// each failure in turn.
struct JobResult {
  std::vector<int> lines;
  int end = 0;
  std::vector<std::string> reports;
};

JobResult PrintJob(Printer& printer, const std::vector<std::string>& lines) {
  JobResult r;
  printer.BeginJob();
  for (const std::string& line : lines) {
    try {
      printer.PrintLine(line);
      r.lines.push_back(0);
    } catch (const IoError& e) {
      r.lines.push_back(e.number());
      r.reports.emplace_back(e.what());
    }
  }
  try {
    printer.EndJob();
  } catch (const IoError& e) {
    r.end = e.number();
    r.reports.emplace_back(e.what());
  }
  return r;
}

TEST(FilePrinter, AppendsEachJobToTheNamedFile) {
  TempDir dir;
  ScopedEnv env("ORVAN_PRINTER", dir.File("printed.txt"));  // missing: created
  auto printer = MakeSystemPrinter();
  JobResult first = PrintJob(*printer, {"  JOHN Q. SMITH", "", "\xB3 $(rm -rf x); `ls`"});
  EXPECT_EQ(first.lines, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(first.end, 0);
  PrintJob(*printer, {"SECOND"});
  // The box line (code page 437 0xB3) as a file holds it, in UTF-8.
  EXPECT_EQ(dir.Read("printed.txt"), "  JOHN Q. SMITH\r\n\r\n\xE2\x94\x82 $(rm -rf x); `ls`\r\nSECOND\r\n");
  // Made afresh (the next run of the program), it still appends.
  auto again = MakeSystemPrinter();
  PrintJob(*again, {"THIRD"});
  EXPECT_EQ(dir.Read("printed.txt").substr(dir.Read("printed.txt").size() - 7), "THIRD\r\n");
}

TEST(FilePrinter, ADeviceThatCannotBeOpenedFailsEveryLine) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("a-folder").c_str(), 0755), 0);
  for (const std::string& path : {dir.File("a-folder"), dir.File("missing/printer"), std::string("/dev/full")}) {
    ScopedEnv env("ORVAN_PRINTER", path);
    auto printer = MakeSystemPrinter();
    JobResult r = PrintJob(*printer, {"ONE", "TWO", "THREE"});
    ASSERT_EQ(r.lines.size(), 3u);
    for (int number : r.lines) EXPECT_TRUE(IsDeviceError(number)) << path << ": " << number;
    EXPECT_EQ(r.end, 0) << path;
  }
}

// What reaches each kind of printer from a line with a letter beyond ASCII
// (code page 437 0xA0, a-acute): UTF-8 to lp and to a file, the byte itself
// to a character device (a printer port, here a pseudo-terminal);
// ORVAN_PRINT_CHARSET chooses for any of them, in either case.
TEST(PrintCharset, UtfEightToTheSpoolerAndFilesCodePage437ToDevices) {
  enum Target { kLp, kFile, kDevice };
  const std::string line = "SIOBH\xA0N \xB3";  // a-acute and a box line
  const std::string utf8 = "SIOBH\xC3\xA1N \xE2\x94\x82\r\n", cp437 = line + "\r\n";
  struct Case {
    Target target;
    std::optional<std::string> charset;
    std::string bytes;
  } cases[] = {
      {kLp, std::nullopt, utf8},  {kLp, "cp437", cp437},      {kLp, "UTF-8", utf8},
      {kFile, std::nullopt, utf8}, {kFile, "CP437", cp437},   {kFile, "utf-8", utf8},
      {kDevice, std::nullopt, cp437}, {kDevice, "utf-8", utf8}, {kDevice, "cp437", cp437},
      {kFile, "latin-1", utf8},  // not a charset it knows: the target's own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.target) + " " + c.charset.value_or("(unset)"));
    TempDir bin, out;
    bin.WriteScript("lp", "cat > '" + out.File("stdin") + "'");
    PtyPair pty;
    // The terminal side of the stand-in passes bytes unchanged (no CR
    // before each LF), as a printer port does.
    const int slave = ::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(slave, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
    const std::string printer = c.target == kLp ? std::string() : c.target == kFile ? out.File("printed") : pty.slave_path();
    ScopedEnv path("PATH", bin.path() + ":/usr/bin:/bin");
    ScopedEnv target("ORVAN_PRINTER", printer);
    ScopedEnv charset("ORVAN_PRINT_CHARSET", c.charset);
    std::string warning;
    auto p = MakeSystemPrinter(&warning);
    EXPECT_EQ(warning.empty(), !c.charset || *c.charset != "latin-1") << warning;
    JobResult r = PrintJob(*p, {line});
    EXPECT_EQ(r.lines, (std::vector<int>{0}));
    EXPECT_EQ(r.end, 0);
    const std::string arrived = c.target == kLp     ? out.Read("stdin")
                                : c.target == kFile ? out.Read("printed")
                                                    : pty.ReadAvailable();
    EXPECT_EQ(arrived, c.bytes);
    ::close(slave);
  }
}

class SpoolerPrinterTest : public ::testing::Test {
 protected:
  SpoolerPrinterTest()
      : no_file_("ORVAN_PRINTER", std::string()),  // empty: the spooler
        path_("PATH", bin_.path() + ":/usr/bin:/bin"),
        lpdest_("LPDEST", std::string("office")) {}

  TempDir bin_;
  TempDir out_;
  ScopedEnv no_file_;
  ScopedEnv path_;
  ScopedEnv lpdest_;
};

TEST_F(SpoolerPrinterTest, EachJobIsOneLpRunFedTheLines) {
  bin_.WriteScript("lp", "printf '%s\\n' \"$#\" \"$@\" \"$LPDEST\" >> '" + out_.File("argv") + "'\ncat >> '" +
                             out_.File("stdin") + "'\necho run >> '" + out_.File("runs") + "'");
  auto printer = MakeSystemPrinter();
  JobResult first = PrintJob(*printer, {"     SMITH, JOHN Q", "", "'; rm -rf / #"});
  EXPECT_EQ(first.lines, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(first.end, 0);
  JobResult second = PrintJob(*printer, {"NEXT"});
  EXPECT_EQ(second.end, 0);
  EXPECT_EQ(out_.Read("stdin"), "     SMITH, JOHN Q\r\n\r\n'; rm -rf / #\r\nNEXT\r\n");
  // lp -s, no destination: lp finds LPDEST (or the default printer) itself.
  EXPECT_EQ(out_.Read("argv"), "1\n-s\noffice\n1\n-s\noffice\n");
  EXPECT_EQ(out_.Read("runs"), "run\nrun\n");
}

TEST_F(SpoolerPrinterTest, ASpoolerThatTakesTheLinesAndFailsIsOneErrorAtTheEnd) {
  bin_.WriteScript("lp", "cat > /dev/null\nexit 1");
  auto printer = MakeSystemPrinter();
  JobResult r = PrintJob(*printer, {"ONE", "TWO", "THREE"});
  EXPECT_EQ(r.lines, (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(IsDeviceError(r.end)) << r.end;
}

TEST_F(SpoolerPrinterTest, ASpoolerThatDiesUnreadIsADeviceErrorNotTheEndOfTheProgram) {
  bin_.WriteScript("lp", "exit 1");
  auto printer = MakeSystemPrinter();
  // Whether the lines reach the pipe before lp is gone is a race; either
  // way the job reports device errors and this process lives on.
  std::vector<std::string> lines(200, std::string(500, 'X'));
  JobResult r = PrintJob(*printer, lines);
  int errors = r.end != 0;
  for (int number : r.lines) {
    if (number == 0) continue;
    ++errors;
    EXPECT_TRUE(IsDeviceError(number)) << number;
  }
  EXPECT_GE(errors, 1);
  EXPECT_TRUE(r.end == 0 || IsDeviceError(r.end)) << r.end;
}

TEST_F(SpoolerPrinterTest, NoSpoolerFailsEveryLine) {
  ScopedEnv empty_path("PATH", bin_.path());  // no lp in it
  auto printer = MakeSystemPrinter();
  JobResult r = PrintJob(*printer, {"ONE", "TWO"});
  EXPECT_EQ(r.lines, (std::vector<int>{err::kDeviceUnavailable, err::kDeviceUnavailable}));
  EXPECT_EQ(r.end, 0);
  const std::string why = "printer: cannot start lp: No such file or directory; lp comes with Debian's cups-client";
  EXPECT_EQ(r.reports, (std::vector<std::string>{why, why}));
}

// A spooler that fails says why: its own words when it has any (on one
// line, without control codes, cut when long), otherwise how it ended.
// Whether lp that reads nothing is gone before the lines reach the pipe is
// a race: the lines then fail, or the end does, each with the same report.
TEST_F(SpoolerPrinterTest, AFailedJobIsReportedInLpsOwnWords) {
  struct Case {
    const char* what;
    std::string body;
    std::string report;
  } cases[] = {
      {"no destination, nothing read", "echo 'lp: No default destination.' >&2\nexit 1",
       "printer: lp: No default destination."},
      {"all read, then refused", "cat > /dev/null\necho 'lp: Error - Scheduler Not Running' >&2\nexit 1",
       "printer: lp: Error - Scheduler Not Running"},
      {"silent failure", "cat > /dev/null\nexit 3", "printer: lp ended with status 3"},
      {"killed", "cat > /dev/null\nkill -9 $$", "printer: lp ended by signal 9"},
      {"words without lp's name, on two lines, with an escape",
       "cat > /dev/null\nprintf 'unknown\\033[2J printer\\n\"office\"\\n' >&2\nexit 1",
       "printer: lp: unknown[2J printer; \"office\""},
      // More than a pipe holds: a spooler that floods its errors cannot hang
      // the job, and the report keeps its start.
      {"a flood of words", "cat > /dev/null\nhead -c 1000000 /dev/zero | tr '\\0' x >&2\nexit 1",
       "printer: lp: " + std::string(197, 'x') + "..."},
  };
  for (const Case& c : cases) {
    bin_.WriteScript("lp", c.body);
    auto printer = MakeSystemPrinter();
    const auto start = std::chrono::steady_clock::now();
    JobResult r = PrintJob(*printer, std::vector<std::string>(6, "A LINE"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
    ASSERT_FALSE(r.reports.empty()) << c.what;
    for (const std::string& report : r.reports) EXPECT_EQ(report, c.report) << c.what;
    // A job that failed at a line does not report again at its end.
    EXPECT_EQ(
        r.reports.size(),
        static_cast<size_t>(std::count_if(r.lines.begin(), r.lines.end(), [](int n) { return n != 0; })) + (r.end != 0))
        << c.what;
    EXPECT_TRUE(r.end == 0 || std::count(r.lines.begin(), r.lines.end(), 0) == 6) << c.what;
  }
}

}  // namespace
}  // namespace orvan::test

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

// True once `pid`, a child of this process, has been reaped by the printer:
// it is neither running nor a zombie waiting for its parent.
bool Reaped(pid_t pid) {
  int status;
  return ::waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
}

// A spooler that hangs, with its input read or not: the job is a time-out
// after the limit, and the hung lp is stopped and reaped by the next job.
TEST_F(SpoolerPrinterTest, ASpoolerThatHangsIsATimeOutAndIsReapedLater) {
  struct Case {
    const char* what;
    const char* body;
    std::vector<std::string> lines;
    std::vector<int> line_errors;
    int end;
  } cases[] = {
      {"reads, then hangs", "cat > /dev/null; exec sleep 30", {"ONE", "TWO"}, {0, 0}, err::kDeviceTimeout},
      // 100 KB: more than a pipe holds, so a write waits for a reader.
      {"never reads", "exec sleep 30", std::vector<std::string>(200, std::string(500, 'X')), {}, 0},
  };
  for (const Case& c : cases) {
    bin_.WriteScript("lp", "echo $$ > '" + out_.File("pid") + "'\n" + c.body);
    SpoolerPrinter printer(300ms);
    const auto start = std::chrono::steady_clock::now();
    JobResult r = PrintJob(printer, c.lines);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 5s) << c.what;
    if (c.line_errors.empty()) {
      // The first line that cannot be written stops lp; the rest of the job
      // fails line by line with the same time-out, and its end is quiet.
      ASSERT_FALSE(r.lines.empty());
      const auto first_failed = std::find(r.lines.begin(), r.lines.end(), err::kDeviceTimeout);
      ASSERT_NE(first_failed, r.lines.end()) << c.what;
      EXPECT_TRUE(std::all_of(first_failed, r.lines.end(), [](int n) { return n == err::kDeviceTimeout; })) << c.what;
    } else {
      EXPECT_EQ(r.lines, c.line_errors) << c.what;
    }
    EXPECT_EQ(r.end, c.end) << c.what;
    const pid_t hung = static_cast<pid_t>(std::stol(out_.Read("pid")));
    bin_.WriteScript("lp", "cat > /dev/null");
    // The hung lp was sent SIGTERM at its time-out; the next job reaps it
    // once it has ended.
    bool reaped = false;
    for (int i = 0; i < 100 && !reaped; ++i) {
      EXPECT_EQ(PrintJob(printer, {"NEXT"}).end, 0) << c.what;
      reaped = Reaped(hung);
      if (!reaped) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(reaped) << c.what << ": lp " << hung << " left unreaped";
  }
}

// True when the file `name` of `dir` holds a whole line.
bool HasLine(const TempDir& dir, const std::string& name) {
  return dir.Exists(name) && dir.Read(name).find('\n') != std::string::npos;
}

// Every wait of the spooler (for room in lp's input, for lp's end) is the
// printer's wait, which the program gives through its console. When that
// wait ends the program (a signal), the job ends at once: lp is stopped
// when the job was cut short, and left to print a job it has whole.
TEST_F(SpoolerPrinterTest, EveryWaitIsThePrintersOwnAndItsEndEndsTheJobAtOnce) {
  struct ProgramEnds {};
  struct Case {
    const char* what;
    const char* body;
    std::vector<std::string> lines;
    bool stopped;
  } cases[] = {
      {"never reads", "exec sleep 30", std::vector<std::string>(200, std::string(500, 'X')), true},
      {"reads, then takes its time", "cat > /dev/null; exec sleep 30", {"ONE", "TWO"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(out_.File("pid").c_str());
    bin_.WriteScript("lp", "echo $$ > '" + out_.File("pid") + "'\n" + c.body);
    int waits = 0;
    {
      SpoolerPrinter printer(10s);
      printer.SetWait([&](int, Clock::time_point) -> bool {
        ++waits;
        // The program's end comes once lp is known to run (its id written).
        for (int i = 0; i < 1000 && !HasLine(out_, "pid"); ++i) std::this_thread::sleep_for(10ms);
        throw ProgramEnds{};
      });
      const auto start = std::chrono::steady_clock::now();
      EXPECT_THROW(
          {
            printer.BeginJob();
            for (const std::string& line : c.lines) printer.PrintLine(line);
            printer.EndJob();
          },
          ProgramEnds);
      EXPECT_EQ(waits, 1);
      EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the time limit was waited out";
    }
    ASSERT_TRUE(HasLine(out_, "pid"));
    const pid_t lp = static_cast<pid_t>(std::stol(out_.Read("pid")));
    if (c.stopped) {
      EXPECT_TRUE(Reaped(lp)) << "lp was left to print a job cut short";
    } else {
      EXPECT_EQ(::kill(lp, 0), 0) << "lp was stopped with the whole job";
      ::kill(lp, SIGKILL);
      int status;
      ::waitpid(lp, &status, 0);
    }
  }
}

}  // namespace
}  // namespace orvan::test
