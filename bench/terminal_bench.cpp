// The benchmark of the real program in a terminal, side by side with its
// references from the same run: it starts the built orvan on a
// pseudo-terminal of 80 x 25 that it opens itself, in a folder with 126
// cards and every file of a daily start, and measures start-up (a daily
// start, and a first one, before the card identities are on disk), key
// response, bytes per key, idle CPU and peak memory; then the same for a
// static program writing orvan's first frame (the start-up limit), cat
// echoing each key (the key floor), and abook and rolo on the same 126
// contacts; then the verbs of orvan-cards on those cards, with khard's list
// of the same vdir. The programs it compares are copied at one moment (a
// binary just built is in the page cache, an older one may not be), and
// their starts are taken in turn. It prints its tables with the goals
// beside them and never fails on a figure.
//
// Usage: orvan_terminal_bench [PATH-TO-ORVAN [PATH-TO-ORVAN-CARDS]]
// BENCH_AGAINST=PATH adds the starts of another orvan binary (an older
// build) to the start-up table; BENCH_STARTS=N sets the rounds of starts.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/minimum_bytes.h"
#include "bench/verb_bench.h"
#include "cards/identity_file.h"
#include "cards/card_file.h"
#include "cards/card_record.h"
#include "devices/modem_settings.h"
#include "files/files.h"
#include "print/margin_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Pty uses this size both for the kernel's window size and for its emulated screen. The two must
// agree, or the emulator would wrap and place text differently from what the program laid out.
constexpr int kRows = 25, kCols = 80;
constexpr int kCards = 126;
constexpr int kStarts = 31;
// atoi gives 0 for text that is not a number, so an unset, malformed, zero or negative
// BENCH_STARTS falls back to kStarts.
int Starts() {
  const char* n = std::getenv("BENCH_STARTS");
  return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : kStarts;
}
constexpr int kBrowseRounds = 100;  // 6 keys each: 600 keys
constexpr int kPeerKeys = 600;      // Down and Up in turn
constexpr int kEditRounds = 30;
// Output is complete once nothing more arrived for this long (not counted).
constexpr milliseconds kFrameQuiet{60};
// A pause longer than this in the middle of an answer ends the reading early, and the rest is then
// counted with the next key. A larger value lengthens the run by that much for each key answered.
constexpr milliseconds kKeyQuiet{15};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes its argument by value because it sorts it; the caller's samples keep their order. An even
// count averages the middle two: 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5. No samples give 0, which
// Ratio prints as "-" when it is the divisor.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One program on a pseudo-terminal of its own.
class Pty {
 public:
  // Starts argv[0] with exactly `env` as its environment and the new terminal as its input and
  // output. argv[0] must be a full path, since execve does not search PATH. With `raw_slave` the
  // terminal is in raw mode before the program runs.
  Pty(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env,
      bool raw_slave = false)
      : screen_(kRows, kCols) {
    // The size is set as the terminal is created, so the child finds 25 x 80 at its first query
    // and never sees a resize.
    winsize ws{};
    ws.ws_row = kRows;
    ws.ws_col = kCols;
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) {
      std::perror("openpty");
      std::exit(1);
    }
    // A new terminal holds input back until a newline and echoes it by itself. Raw mode turns both
    // off, so what comes back for a key has passed through the program; cat, which sets no mode of
    // its own, needs this to serve as the key floor.
    if (raw_slave) {
      termios t{};
      ::tcgetattr(slave, &t);
      ::cfmakeraw(&t);
      ::tcsetattr(slave, TCSANOW, &t);
    }
    // The pointer arrays are built before the fork, which leaves the child little but system calls
    // to make and keeps this work out of the measured time. They point into the caller's strings,
    // and execve wants a null pointer at the end of each.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Taken before the fork, so a start-up time includes the fork and the exec as well as the
    // program's own work.
    started_ = Clock::now();
    pid_ = ::fork();
    // The child first leads a session of its own, as only a session leader without a terminal can
    // take the slave as its controlling terminal.
    if (pid_ == 0) {
      ::setsid();
      ::ioctl(slave, TIOCSCTTY, 0);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      // Error output is dropped, so that a message on stderr neither counts as bytes of a frame
      // nor disturbs the emulated screen.
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::close(master_);
      // The slave can itself be descriptor 0, 1 or 2 if the benchmark was started with one of them
      // closed; closing it then would take away a standard stream just set up.
      if (slave > 2) ::close(slave);
      // A failed chdir or exec shows up in the parent only as a terminal that sends nothing, since
      // the exit status is not looked at.
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::execve(args[0], args.data(), envp.data());
      ::_exit(127);
    }
    ::close(slave);
  }
  ~Pty() {
    // The test matters after a failed fork too, when pid_ is -1: kill(-1) would signal every
    // process the user may signal. The wait after the kill reaps the child, so the many starts of
    // a run leave no zombies.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
  }

  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return started_; }
  const orvan::test::VtScreen& screen() const { return screen_; }

  // Reads until the output has been quiet for `quiet` (or `limit` passed);
  // returns the bytes and the time of the last one.
  std::string ReadUntilQuiet(milliseconds quiet, Clock::time_point& last, milliseconds limit = milliseconds(5000)) {
    // Two deadlines end the loop: `limit` from the call, and `quiet` from the last bytes. With a
    // quiet time of 60 ms and a last byte at 12 ms, it returns at about 72 ms, yet `last` says 12.
    // If nothing arrives, the result is empty and `last` keeps the caller's value.
    std::string out;
    const auto give_up = Clock::now() + limit;
    auto quiet_until = Clock::now() + quiet;
    for (;;) {
      const auto now = Clock::now();
      if (now >= give_up) break;
      // Until the first byte the whole limit applies, because a silent program may still be
      // working; the quiet time only counts once output has begun.
      const auto until = out.empty() ? give_up : quiet_until;
      if (now >= until) break;
      pollfd p{master_, POLLIN, 0};
      // Rounded up, because poll takes whole milliseconds: with 0.4 ms left, rounding down would
      // pass 0 and spin through the loop until the deadline.
      const int wait = static_cast<int>(std::chrono::ceil<milliseconds>(until - now).count());
      // A timeout or an interrupted poll goes back to the top, where the deadlines decide whether
      // to stop.
      if (::poll(&p, 1, wait) <= 0) continue;
      char buf[8192];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      // On Linux, reading the master fails once the child has gone and its side is closed, so a
      // program that exits ends the wait at once.
      if (n <= 0) break;
      last = Clock::now();
      quiet_until = last + quiet;
      out.append(buf, static_cast<size_t>(n));
    }
    // The emulator gets the bytes only after the loop, so its own work falls outside the times
    // taken. The screen is therefore up to date between calls, not during one.
    screen_.Feed(out);
    return out;
  }

  void Send(std::string_view bytes, Clock::time_point& at) {
    // The clock is read before the write, so the kernel's handling of the key is part of the
    // response time.
    at = Clock::now();
    [[maybe_unused]] auto n = ::write(master_, bytes.data(), bytes.size());
  }

  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  Clock::time_point started_;
  // What a terminal would show after all the output read so far. PressKey prices its changes,
  // WaitForText searches it, and KeyBytes asks it for the cursor key mode.
  orvan::test::VtScreen screen_;
};

// --- The 126 contacts, in each program's format ---------------------------

struct Contact {
  // One contact as the three writers below share it. The state and the zip serve for both the home
  // and the work address of a card.
  std::string last, first, middle, home_phone, work_phone, street, city, state, zip, work_street, work_city, code, note;
};

// Each value is computed from the index, with nothing random, so every run and every program gets
// the same data.
std::vector<Contact> Contacts() {
  static const char* kLast[] = {"ANDERSEN", "BAKER",   "CARLSON", "DIAZ",     "EVANS",  "FISCHER", "GARCIA",
                                "HOLM",     "IVERSEN", "JENSEN",  "KOWALSKI", "LARSEN", "MORENO",  "NIELSEN"};
  static const char* kFirst[] = {"ANNA", "BERT", "CLARA", "DAVID", "EMMA", "FRANK", "GRETA", "HANS", "INGA"};
  static const char* kCity[] = {"SPRINGFIELD", "RIVERTON", "LAKESIDE", "FAIRVIEW", "MILLBROOK", "OAKDALE"};
  static const char* kState[] = {"IL", "OR", "TX", "NY", "CA", "WA"};
  static const char* kStreet[] = {"MAIN ST", "OAK AVE", "ELM ST", "PARK RD", "HILL LN", "LAKE DR"};
  std::vector<Contact> out;
  for (int i = 0; i < kCards; ++i) {
    Contact c;
    // 14 last names times 9 first names make 126 pairs, so with kCards at 126 no pair repeats: 0
    // is ANNA ANDERSEN, 14 is BERT ANDERSEN and 125 is INGA NIELSEN. More cards would start to
    // repeat them.
    c.last = kLast[i % 14];
    c.first = kFirst[(i / 14) % 9];
    c.middle = std::string(1, static_cast<char>('A' + i % 26));
    char buf[64];
    // The remainder is taken before the addition, which keeps the last part at four digits: index
    // 1 gives (555) 101-1037 and index 125 gives (555) 225-5625.
    std::snprintf(buf, sizeof buf, "(555) %03d-%04d", 100 + i, 1000 + i * 37 % 9000);
    c.home_phone = buf;
    std::snprintf(buf, sizeof buf, "(555) %03d-%04d", 600 + i % 300, 2000 + i * 53 % 8000);
    c.work_phone = buf;
    c.street = std::to_string(10 + i * 7) + " " + kStreet[i % 6];
    c.city = kCity[i % 6];
    c.state = kState[i % 6];
    // The sum lies between 10000 and 99998, so the zip has five digits without leading zeros;
    // index 125 gives 10000 + 52375 = 62375.
    std::snprintf(buf, sizeof buf, "%05d", 10000 + i * 419 % 89999);
    c.zip = buf;
    // The shift by three picks another street than the home address has, and the shift by two
    // below does the same for the city.
    c.work_street = std::to_string(200 + i) + " " + kStreet[(i + 3) % 6];
    c.work_city = kCity[(i + 2) % 6];
    std::snprintf(buf, sizeof buf, "C%d", i + 1);
    c.code = buf;
    std::snprintf(buf, sizeof buf, "CONTACT NUMBER %d", i + 1);
    c.note = buf;
    out.push_back(c);
  }
  return out;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  // Binary mode writes the bytes as they are, which the card records and the captured frame depend
  // on. A file already there is replaced.
  std::ofstream f(p, std::ios::binary);
  f << bytes;
}

// Builds the card file as the raw bytes of one record after another, in the order of the contacts,
// and then adds the side files. The folder is created if it is not there.
void WriteOrvanFolder(const fs::path& dir, const std::vector<Contact>& contacts) {
  std::string bytes;
  int n = 0;
  for (const Contact& c : contacts) {
    orvan::CardRecord r = orvan::CardRecord::Blank();
    // Numbers start at 1, and the dates below use the number after this increment.
    r.SetRecNo(static_cast<int16_t>(++n));
    r.SetText(orvan::kHomePhone, c.home_phone);
    r.SetText(orvan::kWorkPhone, c.work_phone);
    r.SetText(orvan::kLastName, c.last);
    r.SetText(orvan::kFirstName, c.first);
    r.SetText(orvan::kMiddleInitial, c.middle);
    // The remainders keep each date valid: the day stays within 1 to 28, which every month has.
    // Card 126 gets month 7, day 15 and year 66.
    r.SetDate(orvan::kBirthMonth, static_cast<int16_t>(n % 12 + 1));
    r.SetDate(orvan::kBirthDay, static_cast<int16_t>(n % 28 + 1));
    r.SetDate(orvan::kBirthYear, static_cast<int16_t>(40 + n % 50));
    r.SetText(orvan::kHomeAddress, c.street);
    r.SetText(orvan::kHomeCity, c.city);
    r.SetText(orvan::kHomeState, c.state);
    r.SetText(orvan::kHomeZip, c.zip);
    r.SetText(orvan::kWorkAddress, c.work_street);
    r.SetText(orvan::kWorkCity, c.work_city);
    r.SetText(orvan::kWorkState, c.state);
    r.SetText(orvan::kWorkZip, c.zip);
    r.SetText(orvan::kCode, c.code);
    r.SetText(orvan::kInformation, c.note);
    bytes.append(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
  }
  fs::create_directories(dir);
  WriteFile(dir / "DBASE-01.REC", bytes);
  // The other files of a daily start, written by the program's own code.
  orvan::Folder folder(dir.string());
  // The counter is written from kCards, not from the size of `contacts`, so the two must stay
  // equal; Contacts() makes exactly kCards of them.
  orvan::WriteCardCounter(folder, kCards);
  orvan::InstallDefaultMargin(folder);
  orvan::InstallDefaultModemSettings(folder);
}

void WriteAbookFiles(const fs::path& home, const std::vector<Contact>& contacts) {
  fs::create_directories(home / ".abook");
  std::ostringstream o;
  o << "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n\n";
  int i = 0;
  for (const Contact& c : contacts) {
    // The sections are numbered from 0 without gaps, while the codes and notes inside them count
    // from 1.
    o << "[" << i++ << "]\nname=" << c.first << " " << c.middle << ". " << c.last << "\n"
      << "address=" << c.street << "\ncity=" << c.city << "\nstate=" << c.state << "\nzip=" << c.zip
      << "\nphone=" << c.home_phone << "\nworkphone=" << c.work_phone << "\nnick=" << c.code << "\nnotes=" << c.note
      << "\n\n";
  }
  WriteFile(home / ".abook" / "addressbook", o.str());
  // An empty settings file, so that the path passed with --config exists and holds no settings.
  WriteFile(home / ".abook" / "abookrc", "");
}

void WriteRoloFile(const fs::path& home, const std::vector<Contact>& contacts) {
  fs::create_directories(home / ".rolo");
  std::ostringstream o;
  for (const Contact& c : contacts) {
    // Lines end in LF: rolo reads no further than the first card otherwise.
    o << "BEGIN:VCARD\nVERSION:3.0\nN:" << c.last << ";" << c.first << ";" << c.middle << ";;\n"
      << "FN:" << c.first << " " << c.middle << ". " << c.last << "\n"
      << "TEL;TYPE=HOME:" << c.home_phone << "\nTEL;TYPE=WORK:" << c.work_phone << "\n"
      << "ADR;TYPE=HOME:;;" << c.street << ";" << c.city << ";" << c.state << ";" << c.zip << ";\n"
      << "NICKNAME:" << c.code << "\nNOTE:" << c.note << "\nEND:VCARD\n";
  }
  WriteFile(home / ".rolo" / "contacts.vcf", o.str());
}

// --- Measurements ----------------------------------------------------------

struct Program {
  // Also the label in the progress messages of MeasurePeer.
  std::string name;
  std::vector<std::string> argv;
  // The program's working directory. orvan is started without arguments, so this is how a start is
  // pointed at its card folder.
  std::string cwd;
  // Called by MeasureStartUps only; StartOnce by itself does not run it.
  std::function<void()> before = nullptr;  // untimed, before each start
};

std::vector<std::string> Env(const fs::path& home) {
  // This is the whole environment of a measured program: nothing of the user's own locale,
  // terminal type or settings gets through, and HOME points into the work folder.
  return {"TERM=xterm-256color", "LANG=C.UTF-8", "HOME=" + home.string(), "PATH=/usr/bin:/bin"};
}

struct StartUp {
  double ms = 0;
  double faults = 0;  // minor page faults by the wait after the first frame, median
  // The output of the first round's start, empty if that start printed nothing.
  std::string frame;
};

// The minor page faults of a process so far.
double MinorFaults(pid_t pid) {
  // The kernel's status line for the process. It can be read only while the process has not been
  // reaped, so callers ask before their Pty goes out of scope.
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The second field is the program's name in parentheses, and the name may itself hold spaces or
  // parentheses. Counting from the last ")" avoids them; two characters further on, the third
  // field begins, and the tenth is the count of minor faults.
  const size_t close = s.rfind(')');
  // An unreadable entry gives -1, which MeasureStartUps leaves out of the median.
  if (close == std::string::npos) return -1;
  std::istringstream in(s.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 10 && in >> field; ++i)
    if (i == 10) return std::stod(field);
  return -1;
}

// Exec to the last byte of the first frame: one start.
std::optional<double> StartOnce(const Program& p, const std::vector<std::string>& env, std::string* frame = nullptr,
                                double* faults = nullptr) {
  // The Pty lives for this one call: its destructor kills the program on return, so each start is
  // a new process and no exit work is timed.
  Pty pty(p.argv, p.cwd, env);
  Clock::time_point last{};
  std::string out = pty.ReadUntilQuiet(kFrameQuiet, last);
  // A program that printed nothing has no start-up time; a zero here would pull the median down.
  if (out.empty()) return std::nullopt;
  if (frame != nullptr) *frame = out;
  // Read after the quiet time, while the program is still there, so it includes faults taken just
  // after the last byte.
  if (faults != nullptr) *faults = MinorFaults(pty.pid());
  return Ms(last - pty.started());
}

// The medians of the starts of each program, taken in turn (one start of
// each, then the next round), so that a change in the machine's load
// during the run weighs on all of them alike.
std::vector<StartUp> MeasureStartUps(const std::vector<Program>& programs, const std::vector<std::string>& env) {
  // Everything is kept by the program's index, and the results come back in the order of
  // `programs`; main picks them out by position.
  std::vector<std::vector<double>> times(programs.size()), faults(programs.size());
  std::vector<StartUp> out(programs.size());
  for (int i = 0; i < Starts(); ++i) {
    for (size_t n = 0; n < programs.size(); ++n) {
      // Runs before the Pty is made, and so before the clock starts.
      if (programs[n].before) programs[n].before();
      double f = -1;
      // Only the first round stores the frame. A start without output adds no sample, so a median
      // may rest on fewer than Starts() values.
      if (auto ms = StartOnce(programs[n], env, i == 0 ? &out[n].frame : nullptr, &f)) {
        times[n].push_back(*ms);
        if (f >= 0) faults[n].push_back(f);
      }
    }
  }
  for (size_t n = 0; n < programs.size(); ++n) {
    out[n].ms = Median(times[n]);
    out[n].faults = Median(faults[n]);
  }
  return out;
}

StartUp MeasureStartUp(const Program& p, const std::vector<std::string>& env) { return MeasureStartUps({p}, env)[0]; }

struct KeyFigures {
  // One entry for each key that was answered. An unanswered key still counts in `keys`, so this
  // can be shorter than `keys`, and the median speaks of answered keys alone.
  std::vector<double> ms;
  size_t bytes = 0, minimum = 0, cells = 0, keys = 0;
  void Add(const KeyFigures& o) {
    ms.insert(ms.end(), o.ms.begin(), o.ms.end());
    bytes += o.bytes;
    minimum += o.minimum;
    cells += o.cells;
    keys += o.keys;
  }
  // The mean over all keys pressed, including those that drew no output.
  double MeanBytes() const { return keys ? static_cast<double>(bytes) / static_cast<double>(keys) : 0; }
  double MeanMinimum() const { return keys ? static_cast<double>(minimum) / static_cast<double>(keys) : 0; }
  double MeanCells() const { return keys ? static_cast<double>(cells) / static_cast<double>(keys) : 0; }
};

// The bytes a terminal sends for a key, as the program asked for them.
std::string KeyBytes(const std::string& key, const orvan::test::VtScreen& s) {
  // A program can switch the terminal to application cursor keys, and Up then arrives as ESC O A
  // instead of ESC [ A. Sending the wrong form could leave the key unrecognised. The paging,
  // insert and delete keys further down have one form in both modes.
  const bool app = s.AppCursorKeys();
  if (key == "Up") return app ? "\033OA" : "\033[A";
  if (key == "Down") return app ? "\033OB" : "\033[B";
  if (key == "Right") return app ? "\033OC" : "\033[C";
  if (key == "Left") return app ? "\033OD" : "\033[D";
  if (key == "Home") return app ? "\033OH" : "\033[H";
  if (key == "End") return app ? "\033OF" : "\033[F";
  if (key == "PgUp") return "\033[5~";
  if (key == "PgDn") return "\033[6~";
  if (key == "Ins") return "\033[2~";
  if (key == "Del") return "\033[3~";
  // The DEL byte, octal 177, which xterm-like terminals commonly send for Backspace.
  if (key == "BSpace") return "\177";
  return key;  // typed text
}

KeyFigures PressKey(Pty& pty, const std::string& key, std::map<std::string, KeyFigures>* by_key = nullptr) {
  KeyFigures f;
  // A copy, not a reference: reading the answer changes the Pty's screen, and the minimum is
  // priced between the two states.
  const orvan::test::VtScreen before = pty.screen();
  Clock::time_point sent{}, last{};
  pty.Send(KeyBytes(key, before), sent);
  // A key that changes nothing may draw no output at all, and then costs the full half second
  // here.
  const std::string out = pty.ReadUntilQuiet(kKeyQuiet, last, milliseconds(500));
  f.keys = 1;
  if (!out.empty()) f.ms.push_back(Ms(last - sent));
  f.bytes = out.size();
  f.minimum = bench::MinimumBytes(before, pty.screen());
  f.cells = bench::ChangedCells(before, pty.screen());
  // The map makes an empty entry the first time a key is seen, and later presses add to it.
  if (by_key) (*by_key)[key].Add(f);
  return f;
}

bool WaitForText(Pty& pty, const std::string& text) {
  // The screen only moves on when output is read, so each round looks first and then reads. A
  // silent program takes up 100 ms a round, which gives the text about ten seconds to appear.
  for (int i = 0; i < 100; ++i) {
    for (int r = 0; r < kRows; ++r)
      if (pty.screen().RowText(r).find(text) != std::string::npos) return true;
    Clock::time_point last{};
    pty.ReadUntilQuiet(milliseconds(20), last, milliseconds(100));
  }
  return false;
}

// The processor time the process uses during five seconds in which no key is sent. Linux commonly
// counts 100 ticks a second, so one tick stands for about 10 ms of work.
double IdleTicks(pid_t pid) {
  auto ticks = [pid] {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t close = s.rfind(')');
    std::istringstream in(s.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // The numbering matches the fields of the stat line: 14 is the time spent in user mode and 15
    // the time in the kernel, both in clock ticks since the process started.
    for (int i = 3; i <= 15 && in >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
  };
  const long t0 = ticks();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  return static_cast<double>(ticks() - t0);
}

double VmHwmKiB(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // The kernel keeps this figure as a high-water mark, so one reading at the end covers the whole
  // session. stod skips the blanks before the number and stops at the unit after it.
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
  return 0;
}

struct Run {
  StartUp start;
  KeyFigures down_up, browse, edit;
  std::map<std::string, KeyFigures> by_key;
  // Stays at -1 when the program did not get as far as the idle wait.
  double idle_ticks = -1;
  double hwm = 0;
  // Set only at the very end of a measurement. Until then the figures may be partial: main gives
  // up on orvan without it and prints "-" for a peer.
  bool ok = false;
};

// The keys, the idle CPU and the memory (the start-up is measured with the
// limits, in turn).
Run MeasureOrvan(const Program& p, const std::vector<std::string>& env) {
  Run run;
  Pty pty(p.argv, p.cwd, env);
  if (!WaitForText(pty, "(SPACE BAR)")) return run;
  // Measured on the opening screen, before any key is sent.
  run.idle_ticks = IdleTicks(pty.pid());
  // These keys only lead to the card screen, so their figures are thrown away.
  for (const char* k : {" ", "S", " "}) PressKey(pty, k);
  if (!WaitForText(pty, "TO SELECT A CARD:")) return run;
  static const char* kBrowse[] = {"Down", "Up", "PgDn", "PgUp", "End", "Home"};
  for (int i = 0; i < kBrowseRounds; ++i)
    for (const char* k : kBrowse) {
      KeyFigures f = PressKey(pty, k, &run.by_key);
      run.browse.Add(f);
      // Down and Up count in both sets: of the 600 browse keys, 200 are also in down_up, the only
      // set that the peers have as well.
      if (std::string(k) == "Down" || std::string(k) == "Up") run.down_up.Add(f);
    }
  // The card editor on the card shown: moves, typing and deleting in the
  // first field, insert mode on and off. Nothing is saved: no Enter.
  PressKey(pty, "E");
  // Each 5 typed is taken back by the BSpace after it, and Ins comes twice, so a round should
  // leave the field and the insert mode as it found them. 30 rounds of these 11 keys make 330.
  static const char* kEdit[] = {"Right", "Right", "Left", "End", "Home", "5", "BSpace", "Ins", "5", "BSpace", "Ins"};
  for (int i = 0; i < kEditRounds; ++i)
    for (const char* k : kEdit) run.edit.Add(PressKey(pty, k, &run.by_key));
  // Has to come after the last key and before the Pty is destroyed: the peak then covers browsing
  // and editing, and the process still exists.
  run.hwm = VmHwmKiB(pty.pid());
  run.ok = true;
  return run;
}

Run MeasurePeer(const Program& p, const std::vector<std::string>& env) {
  Run run;
  std::fprintf(stderr, "%s...\n", p.name.c_str());
  run.start = MeasureStartUp(p, env);
  // A new process for the keys; those of the start-up rounds have been killed by now.
  Pty pty(p.argv, p.cwd, env);
  Clock::time_point last{};
  if (pty.ReadUntilQuiet(kFrameQuiet, last).empty()) return run;
  run.idle_ticks = IdleTicks(pty.pid());
  for (int i = 0; i < kPeerKeys; ++i) {
    run.down_up.Add(PressKey(pty, i % 2 ? "Up" : "Down"));
    // Four keys without any answer end the attempt. Going on would cost half a second for each of
    // the 600 keys, five minutes in all. The run is returned with ok unset, so its start-up time
    // is not shown either.
    if (i == 3 && run.down_up.ms.empty()) {
      std::fprintf(stderr, "%s does not answer Down and Up\n", p.name.c_str());
      return run;
    }
  }
  run.hwm = VmHwmKiB(pty.pid());
  run.ok = true;
  return run;
}

KeyFigures MeasureCat(const std::vector<std::string>& env, const std::string& cwd) {
  // cat writes back what it reads, so a key's time here is little more than the trip through the
  // terminal and the waking of one process.
  Pty pty({"/bin/cat"}, cwd, env, true);
  KeyFigures f;
  for (int i = 0; i < kPeerKeys; ++i) f.Add(PressKey(pty, i % 2 ? "Up" : "Down"));
  return f;
}

// --- The table -------------------------------------------------------------

std::string Fmt(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// A divisor of zero or less means that the figure is missing, so "-" is printed instead of a
// ratio.
std::string Ratio(double a, double b) { return b > 0 ? Fmt(a / b, 2) + " x" : "-"; }

std::string Thousands(double v) {
  const std::string digits = Fmt(v, 0);
  std::string s;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits from there to the end are a multiple of three:
    // 12345 has three left at the 3 and becomes 12,345. The value must not be negative, as the
    // sign would be counted as a digit.
    if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
    s += digits[i];
  }
  return s;
}

// Looks in fixed folders, not in the user's PATH, and returns the full path that execve needs, or
// an empty string when the program is not installed.
std::string FindPeer(const char* name) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    std::string p = std::string(dir) + name;
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return {};
}

}  // namespace

// The cards' identities on disk, as a start before this one left them.
void GiveIdentities(const fs::path& dir) {
  orvan::Folder folder(dir.string());
  orvan::CardFile file(folder);
  const int count = file.OpenCardFile();
  // The table is sized by the count that opening the file returned, so it has to be allocated
  // between the two calls.
  orvan::CardTable cards = orvan::AllocateCards(count);
  file.LoadCards(cards, count);
}

// Copies of the programs compared, made one right after the other: each
// then starts from a file of the same age in the page cache.
std::vector<std::string> CopyAtOnce(const std::vector<std::string>& binaries, const fs::path& to) {
  fs::create_directories(to);
  std::vector<std::string> out;
  int n = 0;
  for (const std::string& b : binaries) {
    // The number keeps apart two binaries with the same file name, as this orvan and an older
    // build usually have; without it the second copy would overwrite the first.
    const fs::path copy = to / (std::to_string(++n) + "-" + fs::path(b).filename().string());
    fs::copy_file(b, copy, fs::copy_options::overwrite_existing);
    out.push_back(copy.string());
  }
  return out;
}

// Prepares the work folder, measures orvan's keys, captures its first frame, takes all the starts
// in turn, then measures cat, the verbs and the peers, and prints only at the end. The frame must
// come before the starts, since the static writer replays it.
int main(int argc, char** argv) {
  const std::string orvan_built = fs::absolute(argc > 1 ? argv[1] : ORVAN_BINARY).string();
  const std::string cards_built = fs::absolute(argc > 2 ? argv[2] : ORVAN_CARDS_BINARY).string();
  const char* against_env = std::getenv("BENCH_AGAINST");
  const std::string against_built = against_env != nullptr ? fs::absolute(against_env).string() : "";
  // The process number in the name keeps two benchmarks running at once out of each other's files.
  const fs::path work = fs::temp_directory_path() / ("orvan-bench-" + std::to_string(::getpid()));
  const fs::path home = work / "home";
  fs::create_directories(home);
  // The order fixes the indexes used below. The older build goes last because it is optional, so
  // bin[3] exists only when BENCH_AGAINST is set.
  std::vector<std::string> built = {orvan_built, ORVAN_FRAME_WRITER, cards_built};
  if (!against_built.empty()) built.push_back(against_built);
  const std::vector<std::string> bin = CopyAtOnce(built, work / "bin");
  const std::string &orvan = bin[0], &writer = bin[1], &orvan_cards = bin[2];
  const auto contacts = Contacts();
  // A daily start: the card identities on disk. A first start: none yet
  // (the folder loses its side file before each start).
  WriteOrvanFolder(work / "cards", contacts);
  GiveIdentities(work / "cards");
  // This folder gets no identities, which is what makes its start a first one.
  WriteOrvanFolder(work / "first", contacts);
  WriteAbookFiles(home, contacts);
  WriteRoloFile(home, contacts);
  const auto env = Env(home);

  std::fprintf(stderr, "orvan: %s (copied from %s)\n", orvan.c_str(), orvan_built.c_str());
  const Program orvan_program{"orvan", {orvan}, (work / "cards").string()};
  Run o = MeasureOrvan(orvan_program, env);
  std::string frame;
  // A separate start supplies the frame, since MeasureOrvan does not keep one. This is the one
  // place where the benchmark ends with an error of its own: without a card screen there is
  // nothing to compare.
  if (!o.ok || !StartOnce(orvan_program, env, &frame)) {
    std::fprintf(stderr, "orvan did not reach its card screen\n");
    fs::remove_all(work);
    return 1;
  }
  // The limits write the very bytes of orvan's first frame.
  WriteFile(work / "frame", frame);
  auto first_start = [&](const std::string& binary, const fs::path& dir) {
    // The inner function holds its own copy of the path, because it is called long after this one
    // has returned. Removing a file that is not there is no error, so the first round works too.
    return Program{"first", {binary}, dir.string(), [dir] { fs::remove(dir / orvan::kIdentityFileName); }};
  };
  // The results are read back by position: 0 is the daily start, 1 the first start, 2 the limit
  // and 3 the limit that stays. New entries belong after the last one, or the indexes below must
  // change.
  std::vector<Program> programs = {orvan_program,
                                   first_start(orvan, work / "first"),
                                   {"limit", {writer, (work / "frame").string()}, work.string()},
                                   {"limit, staying", {writer, "--wait", (work / "frame").string()}, work.string()}};
  if (!against_built.empty()) {
    WriteOrvanFolder(work / "against", contacts);
    GiveIdentities(work / "against");
    WriteOrvanFolder(work / "against-first", contacts);
    // These two land at positions 4 and 5, and the rows that use them are printed under the same
    // condition.
    programs.push_back({"against", {bin[3]}, (work / "against").string()});
    programs.push_back(first_start(bin[3], work / "against-first"));
  }
  std::fprintf(stderr, "starts...\n");
  const std::vector<StartUp> starts = MeasureStartUps(programs, env);
  // Fills in the part that MeasureOrvan left empty.
  o.start = starts[0];
  const StartUp& first = starts[1];
  const StartUp& limit = starts[2];
  const StartUp& staying = starts[3];
  const KeyFigures cat = MeasureCat(env, work.string());
  std::fprintf(stderr, "orvan-cards...\n");
  double verb_floor = -1;
  const std::vector<bench::VerbFigures> verbs =
      bench::MeasureVerbs(orvan_cards, writer, work / "cards", work / "frame", work / "verbs", 15, verb_floor);

  // A peer that is not installed keeps this default state, with ok false, and its cells show "-".
  Run abook, rolo;
  const std::string abook_bin = FindPeer("abook"), rolo_bin = FindPeer("rolo");
  if (!abook_bin.empty()) {
    abook = MeasurePeer({"abook",
                         {abook_bin, "--config", (home / ".abook/abookrc").string(), "--datafile",
                          (home / ".abook/addressbook").string()},
                         home.string()},
                        env);
  }
  if (!rolo_bin.empty())
    rolo = MeasurePeer({"rolo", {rolo_bin, "-f", (home / ".rolo/contacts.vcf").string()}, home.string()}, env);
  if (abook_bin.empty() || rolo_bin.empty())
    std::fprintf(stderr, "abook or rolo is missing: sudo apt-get install -y abook rolo\n");
  // Any value of BENCH_KEEP, even an empty one, keeps the folder. The removal has to wait until
  // here because the measured programs run from it and read their files in it.
  if (!std::getenv("BENCH_KEEP")) fs::remove_all(work);

  // Puts a dash in place of a peer's figure unless its whole measurement succeeded.
  auto peer = [](const Run& r, const std::string& v) { return r.ok ? v : std::string("-"); };
  std::printf("| figure | orvan | reference | ratio | goal | abook | rolo |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  // The strings made by Fmt, Ratio and peer live until the whole printf statement ends, so their
  // c_str() pointers are valid inside the call. Storing such a pointer first would leave it
  // dangling.
  std::printf(
      "| daily start to the first full frame (%zu bytes), median of %d in turn | %s ms | %s ms (static writer) | %s | "
      "<= 1.3 x, below both peers | %s ms | %s ms |\n",
      o.start.frame.size(), Starts(), Fmt(o.start.ms, 2).c_str(), Fmt(limit.ms, 2).c_str(),
      Ratio(o.start.ms, limit.ms).c_str(), peer(abook, Fmt(abook.start.ms, 2)).c_str(),
      peer(rolo, Fmt(rolo.start.ms, 2)).c_str());
  std::printf(
      "| first start (no DBASE-01.UID yet: 126 identities made after the frame) | %s ms | %s ms (static writer) | %s "
      "| <= 1.5 x | - | - |\n",
      Fmt(first.ms, 2).c_str(), Fmt(limit.ms, 2).c_str(), Ratio(first.ms, limit.ms).c_str());
  std::printf(
      "| daily start against a static writer that then waits for a key | %s ms | %s ms (static writer, waiting) | %s "
      "| - | - | - |\n",
      Fmt(o.start.ms, 2).c_str(), Fmt(staying.ms, 2).c_str(), Ratio(o.start.ms, staying.ms).c_str());
  std::printf("| minor page faults by the first wait for a key, daily start | %s | %s (static writer, waiting) | %s | - | - | - |\n",
              Fmt(o.start.faults, 0).c_str(), Fmt(staying.faults, 0).c_str(), Ratio(o.start.faults, staying.faults).c_str());
  if (!against_built.empty()) {
    // The older build is the numerator here, so a ratio above 1 means that this orvan starts
    // faster: 6 ms against 4 ms prints 1.50 x.
    std::printf("| daily start of %s | %s ms | %s ms (this orvan) | %s | - | - | - |\n", against_built.c_str(),
                Fmt(starts[4].ms, 2).c_str(), Fmt(o.start.ms, 2).c_str(), Ratio(starts[4].ms, o.start.ms).c_str());
    std::printf("| first start of %s | %s ms | %s ms (this orvan) | %s | - | - | - |\n", against_built.c_str(),
                Fmt(starts[5].ms, 2).c_str(), Fmt(first.ms, 2).c_str(), Ratio(starts[5].ms, first.ms).c_str());
  }
  const double floor = Median(cat.ms);
  // `peers` is true only for the Down/Up row, as the peers were sent no other keys; their columns
  // show a dash elsewhere.
  auto key_row = [&](const char* what, const KeyFigures& f, bool peers) {
    std::printf("| key response, %s (%zu keys), median | %s ms | %s ms (cat) | %s | <= 1.1 x%s | %s | %s |\n", what,
                f.keys, Fmt(Median(f.ms), 3).c_str(), Fmt(floor, 3).c_str(), Ratio(Median(f.ms), floor).c_str(),
                peers ? ", below both peers" : "",
                peers ? peer(abook, Fmt(Median(abook.down_up.ms), 3) + " ms").c_str() : "-",
                peers ? peer(rolo, Fmt(Median(rolo.down_up.ms), 3) + " ms").c_str() : "-");
  };
  key_row("Down/Up on the card screen", o.down_up, true);
  key_row("browse keys", o.browse, false);
  key_row("editing keys", o.edit, false);
  // The ratio divides the totals. Both cover the same keys, so it equals the ratio of the two
  // means printed beside it, without their rounding.
  auto bytes_row = [&](const char* what, const KeyFigures& f, bool peers) {
    std::printf("| bytes per key, %s (%s changed cells) | %s | %s (minimum) | %s | <= 150 bytes | %s | %s |\n", what,
                Fmt(f.MeanCells(), 1).c_str(), Fmt(f.MeanBytes(), 1).c_str(), Fmt(f.MeanMinimum(), 1).c_str(),
                Ratio(static_cast<double>(f.bytes), static_cast<double>(f.minimum)).c_str(),
                peers ? peer(abook, Fmt(abook.down_up.MeanBytes(), 1)).c_str() : "-",
                peers ? peer(rolo, Fmt(rolo.down_up.MeanBytes(), 1)).c_str() : "-");
  };
  bytes_row("Down/Up", o.down_up, true);
  bytes_row("browse keys", o.browse, false);
  bytes_row("editing keys", o.edit, false);
  std::printf("| idle CPU over 5 s (clock ticks) | %s | 0 | - | 0 | %s | %s |\n", Fmt(o.idle_ticks, 0).c_str(),
              peer(abook, Fmt(abook.idle_ticks, 0)).c_str(), peer(rolo, Fmt(rolo.idle_ticks, 0)).c_str());
  std::printf("| peak resident size (VmHWM) | %s KiB | %s KiB (abook) | %s | <= 0.5 x abook's | %s KiB | %s KiB |\n",
              Thousands(o.hwm).c_str(), peer(abook, Thousands(abook.hwm)).c_str(),
              abook.ok ? Ratio(o.hwm, abook.hwm).c_str() : "-", peer(abook, Thousands(abook.hwm)).c_str(),
              peer(rolo, Thousands(rolo.hwm)).c_str());
  std::printf("\n| orvan-cards on the 126 cards, median of 15 in turn | orvan-cards | peer | ratio | goal | floor (exec of "
              "a static program) | ratio to the floor |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const bench::VerbFigures& v : verbs) {
    // A verb with a note or a negative time has no usable figure, so its row shows the note, or
    // "not run", with dashes for the rest.
    if (!v.note.empty() || v.ms < 0) {
      std::printf("| %s | %s | - | - | %s | - | - |\n", v.what.c_str(), v.note.empty() ? "not run" : v.note.c_str(),
                  v.goal.c_str());
      continue;
    }
    // A verb that ended with an error still shows its time, with the status beside it so that the
    // figure is not taken for a normal run.
    const std::string status = v.status == 0 ? "" : " (exit status " + std::to_string(v.status) + ")";
    std::string peer_cell = v.peer.empty() ? "-" : v.peer;
    std::string ratio = "-";
    if (v.peer_ms >= 0) {
      peer_cell += ": " + Fmt(v.peer_ms, 2) + " ms";
      // Turned round compared with Ratio: the peer's time is divided by ours, so 30 ms against 2
      // ms reads 15.0 x quicker, and a value below 1 means the peer was faster.
      ratio = Fmt(v.peer_ms / v.ms, 1) + " x quicker";
    }
    std::printf("| %s | %s ms%s | %s | %s | %s | %s ms | %s |\n", v.what.c_str(), Fmt(v.ms, 2).c_str(), status.c_str(),
                peer_cell.c_str(), ratio.c_str(), v.goal.c_str(), Fmt(verb_floor, 2).c_str(),
                Ratio(v.ms, verb_floor).c_str());
  }
  // The figures of each single key go to stderr, which leaves only the tables on standard output.
  if (std::getenv("BENCH_DETAIL")) {
    for (const auto& [key, f] : o.by_key)
      std::fprintf(stderr, "%-6s %5zu keys  %.3f ms  %.1f bytes  %.1f minimum  %.1f cells\n", key.c_str(), f.keys,
                   Median(f.ms), f.MeanBytes(), f.MeanMinimum(), f.MeanCells());
  }
  return 0;
}
