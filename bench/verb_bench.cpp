/*
 * Times command lines as child processes and gives the median of each one's runs. The setup copies
 * the cards, then syncs and exports them once, because later commands read the vdir and the vCard
 * file those runs leave behind. Each timed command is an entry that points at the result row it
 * fills, so one loop can run them all in turn and a second one turns the collected times into
 * medians. Setup runs use the same launcher, but their times are dropped.
 */
#include "bench/verb_bench.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Takes a copy because it sorts. An even count averages the middle two: 4, 1, 3, 2 sorts to 1, 2,
// 3, 4 and gives (2 + 3) / 2 = 2.5. No times give -1, the header's mark for a row that was not
// run.
double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Exec to exit of one command, its output thrown away; the exit status in
// `status` (-1 when it did not start or was killed).
double RunOnce(const std::vector<std::string>& argv, int& status) {
  // The pointers borrow the strings of `argv`, and execv needs the null at the end. The list is
  // built before the clock starts, so its allocations are not timed.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  // The child leaves by _exit, so it does not flush stdio buffers copied from the parent a second
  // time. execv searches no PATH, so args[0] has to be a path.
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  // The clock is read after waitpid has returned, so the figure covers the fork, the exec and the
  // whole run.
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return ms;
}

std::string Read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void Write(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

std::string Which(const char* name) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    std::string p = std::string(dir) + name;
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return {};
}

// A vCard grown to about `size` bytes by lines the program has no field
// for (what a phone keeps beside a contact), before its END line.
std::string GrownCard(const std::string& card, size_t size) {
  // The last END line is the one used. The loop stops at the first line that reaches `size`, so
  // the result runs over by up to one line plus the END part. A text without an END line comes
  // back as it was.
  const size_t end = card.rfind("END:VCARD");
  if (end == std::string::npos) return card;
  std::string out = card.substr(0, end);
  for (int i = 0; out.size() < size; ++i)
    out += "X-BENCH-NOTE;TYPE=extra:line " + std::to_string(i) + " of what a phone keeps beside a contact\r\n";
  return out + card.substr(end);
}

// A copy of `card` with the first line that starts with `property` given
// another value.
std::string Changed(const std::string& card, const std::string& property, const std::string& value) {
  // The newline in the search ties the match to a line start, which also means the very first line
  // is never matched. Parameters before the colon stay: with TEL and 555-0199,
  // "TEL;TYPE=home:617-555-0142" becomes "TEL;TYPE=home:555-0199". Without a match the card comes
  // back as it was.
  const size_t at = card.find("\n" + property);
  if (at == std::string::npos) return card;
  const size_t colon = card.find(':', at);
  const size_t eol = card.find_first_of("\r\n", colon);
  if (colon == std::string::npos || eol == std::string::npos) return card;
  return card.substr(0, colon + 1) + value + card.substr(eol);
}

struct Command {
  // Null for the floor program, whose median goes to `floor_ms` instead of a row.
  VerbFigures* row;
  bool peer;
  std::vector<std::string> argv;
  std::function<void()> before;  // untimed, before each run
  std::vector<double> times;
};

}  // namespace

std::vector<VerbFigures> MeasureVerbs(const std::string& cards_bin, const std::string& floor_program,
                                      const fs::path& source, const fs::path& frame, const fs::path& work, int rounds,
                                      double& floor_ms) {
  const fs::path cards = work / "cards", vdir = work / "vdir", out = work / "out", import = work / "import";
  fs::create_directories(cards);
  fs::create_directories(out);
  // The commands work on this copy, so the source folder is only read. Subfolders are skipped, and
  // files left in `work` by an earlier run are overwritten.
  for (const auto& e : fs::directory_iterator(source))
    if (e.is_regular_file()) fs::copy_file(e.path(), cards / e.path().filename(), fs::copy_options::overwrite_existing);
  int status = 0;
  // The first sync makes the vdir and the sync state; every later one has
  // nothing to do.
  RunOnce({cards_bin, "--dir", cards.string(), "sync", vdir.string()}, status);
  const std::string khard_conf = (work / "khard.conf").string();
  Write(khard_conf, "[addressbooks]\n[[cards]]\npath = " + vdir.string() + "\n[general]\ndefault_action = list\n");
  const std::string khard = Which("khard");
  // The import row reads this file. The timed export writes to export.vcf instead, so it never
  // rewrites the import's input.
  RunOnce({cards_bin, "--dir", cards.string(), "export", "-o", (out / "all.vcf").string()}, status);

  std::vector<VerbFigures> rows = {
      {"orvan-cards list VDIR (126 .vcf files)", -1, 0, "khard list", -1, ">= 20 x quicker than khard", ""},
      {"orvan-cards list (the card file)", -1, 0, "", -1, "-", ""},
      {"orvan-cards export -o FILE (vCard)", -1, 0, "", -1, "-", ""},
      {"orvan-cards import FILE (126 cards into an empty folder)", -1, 0, "", -1, "-", ""},
      {"orvan-cards sync VDIR, nothing to do", -1, 0, "", -1, "< 10 ms", ""},
      {"orvan-cards labels -o FILE (126 labels)", -1, 0, "", -1, "< 25 ms", ""},
      {"orvan-cards book -o FILE", -1, 0, "", -1, "-", ""},
      {"orvan-cards merge A B (a card of a 1 MB vCard file)", -1, 0, "", -1, "well under 1 s", ""},
  };
  // The entries keep pointers into `rows`, so `rows` must not grow or be reassigned from here on;
  // `commands` itself may grow.
  std::vector<Command> commands;
  commands.push_back({nullptr, false, {floor_program, frame.string()}, nullptr, {}});
  commands.push_back({&rows[0], false, {cards_bin, "--dir", cards.string(), "list", vdir.string()}, nullptr, {}});
  if (!khard.empty()) {
    commands.push_back({&rows[0], true, {khard, "-c", khard_conf, "list"}, nullptr, {}});
  } else {
    // No peer command is added, so peer_ms keeps its -1.
    rows[0].peer = "khard list (khard is missing)";
  }
  commands.push_back({&rows[1], false, {cards_bin, "--dir", cards.string(), "list"}, nullptr, {}});
  commands.push_back(
      {&rows[2], false, {cards_bin, "--dir", cards.string(), "export", "-o", (out / "export.vcf").string()}, nullptr, {}});
  commands.push_back({&rows[3],
                      false,
                      {cards_bin, "--dir", import.string(), "import", (out / "all.vcf").string()},
                      [&] {
                        // Emptied before every run, otherwise the second round would import into a
                        // folder that already holds the cards.
                        fs::remove_all(import);
                        fs::create_directories(import);
                      },
                      {}});
  commands.push_back({&rows[4], false, {cards_bin, "--dir", cards.string(), "sync", vdir.string()}, nullptr, {}});
  commands.push_back(
      {&rows[5], false, {cards_bin, "--dir", cards.string(), "labels", "-o", (out / "labels.pdf").string()}, nullptr, {}});
  commands.push_back(
      {&rows[6], false, {cards_bin, "--dir", cards.string(), "book", "-o", (out / "book.pdf").string()}, nullptr, {}});
  // The merge verb, where this orvan-cards has one: two versions of one
  // card's 1 MB file, each changed in another field, as vdirsyncer hands
  // them over after an edit on both sides.
  RunOnce({cards_bin, "merge", "--help"}, status);
  std::string first_card;
  if (status == 0 && fs::exists(vdir)) {
    // Directory order is unspecified, so the smallest path is taken to get the same card on each
    // run.
    for (const auto& e : fs::directory_iterator(vdir))
      if (e.path().extension() == ".vcf" && (first_card.empty() || e.path().string() < first_card))
        first_card = e.path().string();
  }
  if (status != 0) {
    rows[7].note = "not built";
  } else if (first_card.empty()) {
    rows[7].note = "no vCard file in the vdir";
  } else {
    // 1 << 20 is 1,048,576 bytes.
    const std::string big = GrownCard(Read(first_card), 1 << 20);
    const std::string a = Changed(big, "NOTE", "CHANGED ON THE PHONE"), b = Changed(big, "TEL", "555-0199");
    const fs::path pa = out / "merge-a.vcf", pb = out / "merge-b.vcf";
    commands.push_back({&rows[7],
                        false,
                        {cards_bin, "--dir", cards.string(), "merge", pa.string(), pb.string()},
                        [=] {
                          // Captured by copy, since these paths and texts go out of scope before
                          // the timing loop calls this. Each run starts from the same two files.
                          Write(pa, a);
                          Write(pb, b);
                        },
                        {}});
  }

  // One run of each command per round spreads a slow spell of the machine over all of them instead
  // of letting it fall on one.
  for (int i = 0; i < rounds; ++i) {
    for (Command& c : commands) {
      if (c.before) c.before();
      int st = 0;
      c.times.push_back(RunOnce(c.argv, st));
      // Each round overwrites the status, so the last one stays. A peer's status is not kept,
      // because the row's field belongs to the program's own command.
      if (c.row && !c.peer) c.row->status = st;
    }
  }
  for (Command& c : commands) {
    const double ms = Median(c.times);
    if (!c.row) {
      floor_ms = ms;
    } else if (c.peer) {
      c.row->peer_ms = ms;
    } else {
      c.row->ms = ms;
    }
  }
  return rows;
}

}  // namespace bench
