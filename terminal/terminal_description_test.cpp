#include "terminal/terminal_description.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "terminal/describe_terminal.h"
#include "terminal/padding.h"
#include "terminal/param_string.h"
#include "terminal/screen.h"
#include "terminal/screen_writer.h"
#include "terminal/terminal_console.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

// After the program's headers: term.h makes `lines` and `columns` macros.
#include <curses.h>
#include <term.h>
#include <termcap.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace orvan {
namespace {

namespace fs = std::filesystem;

constexpr size_t kFlagCount = static_cast<size_t>(FlagCap::kCount);
constexpr size_t kNumberCount = static_cast<size_t>(NumberCap::kCount);
constexpr size_t kStringCount = static_cast<size_t>(StringCap::kCount);

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The folders the system's entries are in, for the library's look-up.
const char* const kSystemFolders[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

// An environment in which only the system folders count and the screen
// size comes from the entry alone.
struct PlainEnvironment {
  test::ScopedEnv terminfo{"TERMINFO", std::nullopt};
  test::ScopedEnv dirs{"TERMINFO_DIRS", std::nullopt};
  test::ScopedEnv home{"HOME", "/nonexistent-home"};
  test::ScopedEnv rows{"LINES", std::nullopt};
  test::ScopedEnv width{"COLUMNS", std::nullopt};
};

// /dev/null as the terminal: no window size.
struct NullFd {
  int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  ~NullFd() { ::close(fd); }
};

// The library keeps what it refuses and the folder list of every
// environment it saw: its own, not the program's leaks.
struct LibraryAllocations {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler disabler;
#endif
};

// The library's view, its entry freed again.
std::optional<TerminalDescription> FromLibrary(const char* term, int fd) {
  [[maybe_unused]] LibraryAllocations library;
  auto d = DescriptionFromLibrary(term, fd);
  if (cur_term != nullptr) del_curterm(cur_term);
  return d;
}

std::string Show(const char* s) { return s == nullptr ? "(absent)" : testing::PrintToString(std::string(s)); }

// With `user_defined` false the capabilities outside the standard tables
// are left out.
::testing::AssertionResult SameDescription(const TerminalDescription& got, const TerminalDescription& want,
                                           bool user_defined = true) {
  for (size_t i = 0; i < kFlagCount; ++i) {
    const auto cap = static_cast<FlagCap>(i);
    if (got.Flag(cap) != want.Flag(cap)) return ::testing::AssertionFailure() << Info(cap).name << " differs";
  }
  for (size_t i = 0; i < kNumberCount; ++i) {
    const auto cap = static_cast<NumberCap>(i);
    if (got.Number(cap) != want.Number(cap)) {
      return ::testing::AssertionFailure()
             << Info(cap).name << ": " << got.Number(cap) << " against " << want.Number(cap);
    }
  }
  for (size_t i = 0; i < kStringCount; ++i) {
    const auto cap = static_cast<StringCap>(i);
    if (!user_defined && Info(cap).index == kUserDefined) continue;
    const char *a = got.String(cap), *b = want.String(cap);
    if ((a == nullptr) != (b == nullptr) || (a != nullptr && std::strcmp(a, b) != 0)) {
      return ::testing::AssertionFailure() << Info(cap).name << ": " << Show(a) << " against " << Show(b);
    }
  }
  return ::testing::AssertionSuccess();
}

// Every entry of the system's folders, by name (the first folder's one
// where a name is in several).
std::vector<std::string> SystemEntries() {
  std::set<std::string> names;
  for (const char* folder : kSystemFolders) {
    std::error_code ec;
    for (const auto& sub : fs::directory_iterator(folder, ec)) {
      if (!sub.is_directory() || sub.path().filename().string().size() != 1) continue;
      for (const auto& f : fs::directory_iterator(sub.path(), ec)) names.insert(f.path().filename().string());
    }
  }
  return {names.begin(), names.end()};
}

// A compiled entry for the fixtures: the standard tables as given (a bool
// of 1 or 0; a number, -1 absent; a string, nullopt absent), in the legacy
// or the extended-number format.
struct EntrySpec {
  std::string names = "orvtest|entry of the tests";
  std::map<int, int> flags;
  std::map<int, int> numbers;
  std::map<int, std::string> strings;
  std::set<int> cancelled_strings;
  bool extended = false;
};

void Put16(std::string& out, int v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

std::string Compile(const EntrySpec& spec) {
  const int bools = spec.flags.empty() ? 0 : spec.flags.rbegin()->first + 1;
  const int nums = spec.numbers.empty() ? 0 : spec.numbers.rbegin()->first + 1;
  int strs = spec.strings.empty() ? 0 : spec.strings.rbegin()->first + 1;
  if (!spec.cancelled_strings.empty()) strs = std::max(strs, *spec.cancelled_strings.rbegin() + 1);
  std::string table;
  std::vector<int> offsets(static_cast<size_t>(strs), -1);
  for (const auto& [i, s] : spec.strings) {
    offsets[static_cast<size_t>(i)] = static_cast<int>(table.size());
    table += s;
    table.push_back('\0');
  }
  for (int i : spec.cancelled_strings) offsets[static_cast<size_t>(i)] = -2;
  std::string out;
  Put16(out, spec.extended ? 01036 : 0432);
  Put16(out, static_cast<int>(spec.names.size() + 1));
  Put16(out, bools);
  Put16(out, nums);
  Put16(out, strs);
  Put16(out, static_cast<int>(table.size()));
  out += spec.names;
  out.push_back('\0');
  for (int i = 0; i < bools; ++i) out.push_back(static_cast<char>(spec.flags.count(i) ? spec.flags.at(i) : 0));
  if (out.size() % 2) out.push_back('\0');
  for (int i = 0; i < nums; ++i) {
    const int v = spec.numbers.count(i) ? spec.numbers.at(i) : -1;
    Put16(out, v);
    if (spec.extended) Put16(out, v >> 16);
  }
  for (int o : offsets) Put16(out, o);
  return out + table;
}

// An entry that addresses the cursor, its columns a mark of which file it is.
EntrySpec Marked(int cols) {
  EntrySpec e;
  e.numbers[Info(NumberCap::kColumns).index] = cols;
  e.strings[Info(StringCap::kCursorAddress).index] = "\033[%i%p1%d;%p2%dH";
  e.strings[Info(StringCap::kClearScreen).index] = "\033[H\033[2J";
  return e;
}

// The index table against the library's own tables of names.
TEST(Terminfo, CapabilityIndexesAreTheStandardOnes) {
  for (size_t i = 0; i < kFlagCount; ++i) {
    const CapabilityInfo c = Info(static_cast<FlagCap>(i));
    EXPECT_STREQ(boolnames[c.index], c.name);
  }
  for (size_t i = 0; i < kNumberCount; ++i) {
    const CapabilityInfo c = Info(static_cast<NumberCap>(i));
    EXPECT_STREQ(numnames[c.index], c.name);
  }
  for (size_t i = 0; i < kStringCount; ++i) {
    const CapabilityInfo c = Info(static_cast<StringCap>(i));
    if (c.index != kUserDefined) {
      EXPECT_STREQ(strnames[c.index], c.name);
    }
  }
}

// Every entry on the machine, read by the own reader, gives what the
// library gives for every capability the program uses, the screen size it
// works out included; and the parameterised strings expand to the same
// bytes without the library's entry loaded.
TEST(Terminfo, EveryEntryOnTheMachineMatchesTheLibrary) {
  PlainEnvironment env;
  NullFd null;
  const std::vector<std::string> must_have = {"xterm",         "xterm-256color", "screen", "screen-256color",
                                              "tmux-256color", "linux",          "vt100",  "vt220",
                                              "rxvt-unicode",  "ansi",           "putty",  "dumb"};
  std::vector<std::string> names = SystemEntries();
  for (const std::string& t : must_have) {
    EXPECT_NE(std::find(names.begin(), names.end(), t), names.end()) << t << " is not on this machine";
  }
  ASSERT_GT(names.size(), 100u);
  const StringCap by_one[] = {StringCap::kParmRightCursor, StringCap::kParmLeftCursor, StringCap::kParmUpCursor,
                              StringCap::kParmDownCursor,  StringCap::kSetAForeground, StringCap::kSetABackground};
  int refused = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto own = TerminalDescription::Find(name);
    ASSERT_TRUE(own.has_value()) << "the own reader cannot read it";
    test::ScopedEnv term("TERM", name);
    const auto described = DescribeTerminal(null.fd);
    std::optional<TerminalDescription> library;
    {
      [[maybe_unused]] LibraryAllocations allocations;
      library = DescriptionFromLibrary(name.c_str(), null.fd);
    }
    ASSERT_EQ(described.has_value(), library.has_value());
    if (!library) {
      ++refused;  // generic and hard-copy terminals
      continue;
    }
    EXPECT_TRUE(SameDescription(*described, *library));
    // The library's expansion with its entry loaded, as the program had it,
    // against the own one with no entry loaded.
    std::vector<std::string> want, got;
    for (int pass = 0; pass < 2; ++pass) {
      TERMINAL* loaded = pass == 0 ? cur_term : set_curterm(nullptr);
      std::vector<std::string>& out = pass == 0 ? want : got;
      auto expand = [&](const char* s, int a, int b) {
        out.push_back(pass == 0 ? std::string(tiparm(s, a, b)) : ParamString(s)(a, b));
      };
      if (const char* cup = own->String(StringCap::kCursorAddress)) {
        for (int r : {0, 9, 24, 99}) expand(cup, r, 79 - r % 80);
      }
      for (StringCap cap : by_one) {
        if (const char* s = own->String(cap)) {
          for (int n = 0; n < 16; ++n) expand(s, n, 0);
        }
      }
      if (pass == 1) set_curterm(loaded);
    }
    EXPECT_EQ(got, want);
    del_curterm(cur_term);
  }
  EXPECT_GT(refused, 0) << "no generic entry among them";
}

// What tputs sends for `s` on a line of `speed` (a termios constant) in the
// curses screen made last.
std::string LibraryPadded(const std::string& s, speed_t speed) {
  static std::string* out = nullptr;
  std::string bytes;
  out = &bytes;
  ospeed = static_cast<short>(speed);
  tputs(s.c_str(), 1, [](int c) {
    out->push_back(static_cast<char>(c));
    return c;
  });
  return bytes;
}

// Every delay in every string of every entry on the machine pads as a
// curses program's tputs pads it, at speeds below, at and above the ones
// entries name as their lowest padding speed; and the cursor address with
// its parameters the same. (An entry without a pad character makes the
// library sleep instead: those are dropped, tested apart.)
TEST(Terminfo, EveryEntrysDelaysPadAsTheLibraryPadsThem) {
  PlainEnvironment env;
  test::ScopedEnv no_padding("NCURSES_NO_PADDING", std::nullopt);
  FILE* out = std::fopen("/dev/null", "w");
  FILE* in = std::fopen("/dev/null", "r");
  ASSERT_TRUE(out != nullptr && in != nullptr);
  const std::pair<speed_t, int> speeds[] = {{B0, 0}, {B300, 300}, {B1200, 1200}, {B9600, 9600}, {B38400, 38400}};
  int with_delays = 0;
  for (const std::string& name : SystemEntries()) {
    SCOPED_TRACE(name);
    const auto own = TerminalDescription::Find(name);
    ASSERT_TRUE(own.has_value());
    if (own->Flag(FlagCap::kNoPadChar)) continue;
    // Padding is the screen's: tputs without one pads every delay.
    SCREEN* screen;
    {
      [[maybe_unused]] LibraryAllocations allocations;
      screen = newterm(name.c_str(), out, in);
    }
    if (screen == nullptr) continue;
    bool delays = false;
    for (const auto& [constant, baud] : speeds) {
      const Padding pad(*own, baud);
      for (size_t i = 0; i < kStringCount; ++i) {
        const char* s = own->String(static_cast<StringCap>(i));
        if (s == nullptr || std::strstr(s, "$<") == nullptr) continue;
        delays = true;
        EXPECT_EQ(pad.Apply(s), LibraryPadded(s, constant)) << Info(static_cast<StringCap>(i)).name << " at " << baud;
      }
      if (const char* cup = own->String(StringCap::kCursorAddress)) {
        for (const auto& [r, c] : {std::pair{0, 0}, {9, 9}, {24, 79}}) {
          EXPECT_EQ(PaddedParamString(cup, pad)(r, c), LibraryPadded(tiparm(cup, r, c), constant))
              << "cup " << r << "," << c << " at " << baud;
        }
      }
    }
    with_delays += delays;
    endwin();
    delscreen(screen);
  }
  std::fclose(out);
  std::fclose(in);
  EXPECT_GT(with_delays, 100) << "too few entries with delays to tell";
}

// Frames that send every string the writer uses: all 256 colour pairs
// with blink, moves along a row both ways, up and down a column and to a
// row's start, the last cell, the cursor in both shapes and hidden, and the
// size notice.
std::string Frames(const TerminalCaps& caps) {
  ScreenWriter writer(caps);
  Screen screen;
  std::string out;
  for (int pen = 0; pen < 256; ++pen) {
    screen.PrintAt(1 + pen / 10, 1 + pen % 10 * 8, "ab",
                   Colour{static_cast<uint8_t>(pen / 8), static_cast<uint8_t>(pen % 8)});
  }
  screen.SetCursorShape(6, 7);
  writer.Render(screen, out);
  for (const auto& [row, col] : {std::pair{3, 10}, {3, 14}, {3, 2}, {9, 14}, {1, 14}, {1, 1}, {25, 80}}) {
    screen.PrintAt(row, col, "x", Colour{15, 1});
    writer.Render(screen, out);
  }
  screen.SetCursorShape(0, 7);
  writer.Render(screen, out);
  screen.ShowCursor(false);
  writer.Render(screen, out);
  const std::string_view notice[] = {"notice"};
  writer.ShowNotice(notice, 20, 60, out);
  writer.Render(screen, out);
  return out;
}

// Every entry on the machine that the program accepts, through the writer
// and the terminal's modes, padded as a pseudo-terminal's line speed calls
// for: no delay reaches the terminal as text, and no entry with a cursor
// address is refused.
TEST(Terminfo, EveryEntryOnTheMachineDrivesTheWriter) {
  PlainEnvironment env;
  NullFd null;
  int driven = 0;
  for (const std::string& name : SystemEntries()) {
    SCOPED_TRACE(name);
    test::ScopedEnv term("TERM", name);
    std::optional<TerminalDescription> d;
    {
      [[maybe_unused]] LibraryAllocations allocations;
      d = DescribeTerminal(null.fd);
    }
    if (cur_term != nullptr) del_curterm(cur_term);
    if (!d) continue;  // generic and hard-copy terminals
    const TerminalCaps caps = CapsFromTerminfo(*d, 38400);
    ASSERT_EQ(static_cast<bool>(caps.move), d->String(StringCap::kCursorAddress) != nullptr) << "refused";
    if (!caps.move) continue;
    const TerminalModes modes = ModesFromTerminfo(*d, 38400, kRows);
    for (const std::string& bytes : {Frames(caps), modes.enter, modes.leave}) {
      const size_t at = bytes.find("$<");
      ASSERT_EQ(at, std::string::npos) << testing::PrintToString(bytes.substr(at, 12));
    }
    ++driven;
  }
  EXPECT_GT(driven, 1000);
}

// The size the library works out: the window size, then $LINES and
// $COLUMNS (as C numbers), then the entry, then 24 x 80.
TEST(Terminfo, ScreenSizeIsTheLibrarys) {
  PlainEnvironment env;
  NullFd null;
  const char* values[] = {nullptr, "40", "0x30", "010", "12x", "-3", "0", " 12", "2147483648"};
  for (const char* term : {"dumb", "xterm", "vt100"}) {
    test::ScopedEnv t("TERM", term);
    for (const char* v : values) {
      SCOPED_TRACE(std::string(term) + " LINES=COLUMNS=" + (v ? v : "(unset)"));
      test::ScopedEnv rows("LINES", v ? std::optional<std::string>(v) : std::nullopt);
      test::ScopedEnv width("COLUMNS", v ? std::optional<std::string>(v) : std::nullopt);
      const auto own = DescribeTerminal(null.fd);
      const auto library = FromLibrary(term, null.fd);
      ASSERT_TRUE(own && library);
      EXPECT_EQ(own->Number(NumberCap::kLines), library->Number(NumberCap::kLines));
      EXPECT_EQ(own->Number(NumberCap::kColumns), library->Number(NumberCap::kColumns));
    }
  }
}

class TerminfoFolders : public ::testing::Test {
 protected:
  fs::path root_ = fs::path(::testing::TempDir()) / ("terminfo-" + std::to_string(::getpid()));
  PlainEnvironment env_;
  NullFd null_;
  void SetUp() override { fs::remove_all(root_); }
  void TearDown() override { fs::remove_all(root_); }
  fs::path Folder(const std::string& name) { return root_ / name; }
  // orvtest, marked, under its first letter or in hexadecimal.
  void Put(const std::string& folder, int cols, bool hex = false) {
    WriteFile(Folder(folder) / (hex ? "6f" : "o") / "orvtest", Compile(Marked(cols)));
  }
  int FoundCols(const char* term = "orvtest") {
    const auto d = TerminalDescription::Find(term);
    return d ? d->Number(NumberCap::kColumns) : 0;
  }
  int LibraryCols(const char* term = "orvtest") {
    const auto d = FromLibrary(term, null_.fd);
    return d ? d->Number(NumberCap::kColumns) : 0;
  }
};

TEST_F(TerminfoFolders, LookUpOrder) {
  Put("terminfo", 1);
  Put("home/.terminfo", 2);
  Put("dir-b", 3);
  Put("dir-c", 4);
  Put("hex-only", 5, true);
  fs::create_directories(Folder("empty"));
  const std::string terminfo = Folder("terminfo"), home = Folder("home"), b = Folder("dir-b"), c = Folder("dir-c"),
                    hex = Folder("hex-only"), empty = Folder("empty");
  struct Case {
    const char* what;
    std::optional<std::string> terminfo, home, dirs;
    int cols;
    int library_cols;  // where the library differs, the fallback gives its choice
  };
  const Case cases[] = {
      {"$TERMINFO first", terminfo, home, b, 1, 1},
      {"$TERMINFO alone, where the library goes on", empty, home, b, 0, 2},
      {"an empty $TERMINFO is unset", "", home, b, 2, 2},
      {"$HOME/.terminfo before $TERMINFO_DIRS", std::nullopt, home, b, 2, 2},
      {"$TERMINFO_DIRS in order", std::nullopt, empty, b + ":" + c, 3, 3},
      {"past a folder without it", std::nullopt, empty, empty + ":" + c, 4, 4},
      {"an empty element", std::nullopt, empty, ":" + c, 4, 4},
      {"first letters before hexadecimal", std::nullopt, empty, hex + ":" + c, 4, 4},
      {"hexadecimal, which the library does not read", std::nullopt, empty, hex, 5, 0},
      {"nowhere", std::nullopt, empty, empty, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    test::ScopedEnv t("TERMINFO", k.terminfo), h("HOME", k.home), d("TERMINFO_DIRS", k.dirs);
    EXPECT_EQ(FoundCols(), k.cols);
    EXPECT_EQ(LibraryCols(), k.library_cols);
  }
}

// An empty element is /etc/terminfo alone: an entry in the next folder
// comes before the ones in /lib/terminfo, for both readers.
TEST_F(TerminfoFolders, EmptyElementIsEtcTerminfoAlone) {
  ASSERT_FALSE(fs::exists("/etc/terminfo/x/xterm"));
  WriteFile(Folder("b") / "x" / "xterm", Compile(Marked(77)));
  test::ScopedEnv d("TERMINFO_DIRS", ":" + Folder("b").string());
  EXPECT_EQ(FoundCols("xterm"), 77);
  EXPECT_EQ(LibraryCols("xterm"), 77);
}

TEST_F(TerminfoFolders, RefusedNames) {
  // Files where the refused names would lead.
  WriteFile(Folder("t") / ".hidden", Compile(Marked(6)));        // t/./.hidden
  WriteFile(Folder("x"), Compile(Marked(7)));                    // t/./../x
  WriteFile(Folder("t") / "a" / "a" / "b", Compile(Marked(8)));  // t/a/a/b
  test::ScopedEnv t("TERMINFO", Folder("t").string());
  for (const char* name : {"", "../x", "a/b", ".hidden", ".", ".."}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(TerminalDescription::Find(name).has_value());
  }
  EXPECT_FALSE(TerminalDescription::Find(std::string_view("orv\0test", 8)).has_value());
}

TEST_F(TerminfoFolders, MissingTermIsNoTerminal) {
  test::ScopedEnv t("TERM", std::nullopt);
  EXPECT_FALSE(DescribeTerminal(null_.fd).has_value());
  test::ScopedEnv e("TERM", "");
  EXPECT_FALSE(DescribeTerminal(null_.fd).has_value());
  test::ScopedEnv u("TERM", "no-such-terminal-anywhere");
  EXPECT_FALSE(DescribeTerminal(null_.fd).has_value());
}

// An entry only the library sees (in $HOME/.terminfo behind a $TERMINFO
// without it) comes from the library, the same as the library alone.
TEST_F(TerminfoFolders, FallbackGivesTheLibrarysDescription) {
  EntrySpec e = Marked(91);
  e.flags[Info(FlagCap::kAutoRightMargin).index] = 1;
  e.numbers[Info(NumberCap::kLines).index] = 33;
  e.numbers[Info(NumberCap::kMaxColors).index] = 8;
  e.numbers[Info(NumberCap::kMaxPairs).index] = 64;
  e.strings[Info(StringCap::kSetAForeground).index] = "\033[3%p1%dm";
  e.strings[Info(StringCap::kKeyUp).index] = "\033OA";
  WriteFile(Folder("home/.terminfo/o/orvtest"), Compile(e));
  fs::create_directories(Folder("empty"));
  test::ScopedEnv t("TERMINFO", Folder("empty").string()), h("HOME", Folder("home").string()), term("TERM", "orvtest");
  ASSERT_FALSE(TerminalDescription::Find("orvtest").has_value());
  const auto described = DescribeTerminal(null_.fd);
  ASSERT_TRUE(described.has_value());
  del_curterm(cur_term);
  const auto library = FromLibrary("orvtest", null_.fd);
  ASSERT_TRUE(library.has_value());
  EXPECT_TRUE(SameDescription(*described, *library));
  EXPECT_EQ(described->Number(NumberCap::kColumns), 91);
  EXPECT_STREQ(described->String(StringCap::kKeyUp), "\033OA");
}

// The legacy and the extended-number formats give the same values; the
// extended one holds numbers past 16 bits; cancelled values are absent, as
// the library has them.
TEST(Terminfo, BothFormats) {
  for (bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended" : "legacy");
    EntrySpec e = Marked(80);
    e.extended = extended;
    e.flags[Info(FlagCap::kEatNewlineGlitch).index] = 1;
    e.flags[Info(FlagCap::kAutoRightMargin).index] = 0xFE;  // cancelled
    e.numbers[Info(NumberCap::kMaxColors).index] = extended ? 0x1000000 : 256;
    e.numbers[Info(NumberCap::kMaxPairs).index] = -2;
    e.strings[Info(StringCap::kSetABackground).index] = "\033[4%p1%dm";
    e.cancelled_strings.insert(Info(StringCap::kExitAttributeMode).index);
    const auto d = TerminalDescription::Parse(Compile(e));
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(d->Flag(FlagCap::kEatNewlineGlitch));
    EXPECT_FALSE(d->Flag(FlagCap::kAutoRightMargin));
    EXPECT_FALSE(d->Flag(FlagCap::kHardCopy));
    EXPECT_EQ(d->Number(NumberCap::kColumns), 80);
    EXPECT_EQ(d->Number(NumberCap::kMaxColors), extended ? 0x1000000 : 256);
    EXPECT_EQ(d->Number(NumberCap::kMaxPairs), TerminalDescription::kAbsent);  // cancelled
    EXPECT_EQ(d->Number(NumberCap::kLines), TerminalDescription::kAbsent);
    EXPECT_STREQ(d->String(StringCap::kSetABackground), "\033[4%p1%dm");
    EXPECT_STREQ(d->String(StringCap::kCursorAddress), "\033[%i%p1%d;%p2%dH");
    EXPECT_EQ(d->String(StringCap::kSetAForeground), nullptr);     // past the entry's count
    EXPECT_EQ(d->String(StringCap::kCursorInvisible), nullptr);    // absent
    EXPECT_EQ(d->String(StringCap::kExitAttributeMode), nullptr);  // cancelled
  }
}

// Positions in a compiled file, from its header.
struct Layout {
  size_t numbers_at, strings_at, table_at, end;
  int table_size;
};
Layout LayoutOf(const std::string& b) {
  auto s16 = [&](size_t at) {
    return static_cast<int>(static_cast<int16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8));
  };
  const size_t width = s16(0) == 0432 ? 2 : 4;
  size_t at = 12 + static_cast<size_t>(s16(2)) + static_cast<size_t>(s16(4));
  at += at % 2;
  Layout l{};
  l.numbers_at = at;
  l.strings_at = at + static_cast<size_t>(s16(6)) * width;
  l.table_at = l.strings_at + static_cast<size_t>(s16(8)) * 2;
  l.table_size = s16(10);
  l.end = l.table_at + static_cast<size_t>(l.table_size);
  return l;
}

std::string RealEntry(const char* name) {
  for (const char* folder : kSystemFolders) {
    const fs::path p = fs::path(folder) / std::string(1, name[0]) / name;
    if (fs::exists(p)) return ReadFile(p);
  }
  return {};
}

// A file cut anywhere before the end of its standard part is no entry; cut
// in the user-defined part that follows, it reads as the whole file does
// without that part.
TEST(TerminfoHostile, TruncatedAtEveryLength) {
  for (const char* name : {"xterm-256color", "vt100"}) {
    SCOPED_TRACE(name);
    const std::string whole = RealEntry(name);
    ASSERT_FALSE(whole.empty());
    const auto full = TerminalDescription::Parse(whole);
    ASSERT_TRUE(full.has_value());
    const size_t end = LayoutOf(whole).end;
    for (size_t n = 0; n < whole.size(); ++n) {
      // A copy of exactly n bytes, so that ASan sees a read past it.
      const std::unique_ptr<char[]> cut(new char[n == 0 ? 1 : n]);
      std::memcpy(cut.get(), whole.data(), n);
      const auto d = TerminalDescription::Parse(std::span<const char>(cut.get(), n));
      if (n < end) {
        EXPECT_FALSE(d.has_value()) << n;
      } else {
        // Cut in the user-defined capabilities: the entry without them.
        ASSERT_TRUE(d.has_value()) << n;
        EXPECT_TRUE(SameDescription(*d, *full, false)) << n;
        EXPECT_EQ(d->String(StringCap::kBracketedPasteOn), nullptr) << n;
      }
    }
  }
}

TEST(TerminfoHostile, SizesAndOffsetsOutOfRange) {
  const std::string whole = RealEntry("xterm-256color");
  ASSERT_FALSE(whole.empty());
  const Layout l = LayoutOf(whole);
  auto with16 = [&](size_t at, int v) {
    std::string b = whole;
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    return b;
  };
  const size_t cup_at = l.strings_at + 2 * Info(StringCap::kCursorAddress).index;
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string no_nul_names = whole;
  no_nul_names[12 + static_cast<size_t>(whole[2]) - 1] = 'x';
  std::string unterminated_table = whole;
  unterminated_table[l.end - 1] = 'x';
  std::string bad_flag = whole;
  bad_flag[12 + static_cast<size_t>(whole[2])] = 2;
  std::string bad_number = with16(l.numbers_at, -3);  // 32 bits: 0xFFFFFFFD
  bad_number[l.numbers_at + 2] = bad_number[l.numbers_at + 3] = '\xFF';
  const Case cases[] = {
      {"magic", with16(0, 0433)},
      {"names past the end", with16(2, 0x7FFF)},
      {"no names", with16(2, 0)},
      {"negative names", with16(2, -5)},
      {"booleans past the end", with16(4, 0x7FFF)},
      {"numbers past the end", with16(6, 0x7FFF)},
      {"negative numbers count", with16(6, -1)},
      {"strings past the end", with16(8, 0x7FFF)},
      {"string table past the end", with16(10, 0x7FFF)},
      {"negative string table", with16(10, -1)},
      {"names without their NUL", no_nul_names},
      {"string offset at the table's end", with16(cup_at, l.table_size)},
      {"string offset far past the table", with16(cup_at, 0x7FFF)},
      {"string offset below -2", with16(cup_at, -3)},
      {"table whose last string runs off", unterminated_table},
      {"boolean neither 0 nor 1", bad_flag},
      {"number below -2", bad_number},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(TerminalDescription::Parse(c.bytes).has_value());
  }
  // A legacy entry above its limit.
  std::string big_legacy = RealEntry("vt100");
  ASSERT_LT(big_legacy.size(), kLegacyEntryLimit);
  big_legacy.resize(kLegacyEntryLimit + 1, '\0');
  EXPECT_FALSE(TerminalDescription::Parse(big_legacy).has_value());
  big_legacy.resize(kLegacyEntryLimit);
  EXPECT_TRUE(TerminalDescription::Parse(big_legacy).has_value());
}

// A user-defined section whose sizes or table do not fit is ignored: the
// entry reads as one without it.
TEST(TerminfoHostile, AUserDefinedSectionThatDoesNotFitIsIgnored) {
  const std::string whole = RealEntry("xterm-256color");
  ASSERT_FALSE(whole.empty());
  const auto full = TerminalDescription::Parse(whole);
  ASSERT_TRUE(full.has_value());
  ASSERT_NE(full->String(StringCap::kBracketedPasteOn), nullptr);
  const Layout l = LayoutOf(whole);
  const size_t header = l.end + l.end % 2;
  auto with16 = [&](size_t at, int v) {
    std::string b = whole;
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    return b;
  };
  std::string unterminated = whole;
  unterminated.back() = 'x';
  const std::pair<const char*, std::string> cases[] = {
      {"booleans past the end", with16(header, 0x7FFF)},
      {"strings past the end", with16(header + 4, 0x7FFF)},
      {"negative strings count", with16(header + 4, -1)},
      {"table past the end", with16(header + 8, 0x7FFF)},
      {"empty table", with16(header + 8, 0)},
      {"table whose last string runs off", unterminated},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    const auto d = TerminalDescription::Parse(bytes);
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(SameDescription(*d, *full, false));
    EXPECT_EQ(d->String(StringCap::kBracketedPasteOn), nullptr);
  }
}

// Files in the folders that are no entry: found and refused (the library
// then decides), never a crash or a hang.
TEST_F(TerminfoFolders, HostileFilesAreNoEntry) {
  std::string huge = RealEntry("xterm-256color");
  huge.resize(1 << 20, 'x');
  WriteFile(Folder("t/h/huge"), huge);
  std::string just_over = RealEntry("xterm-256color");
  just_over.resize(kExtendedEntryLimit + 1, '\0');
  WriteFile(Folder("t/o/over"), just_over);
  WriteFile(Folder("t/e/empty"), "");
  WriteFile(Folder("t/s/short"), RealEntry("xterm-256color").substr(0, 100));
  fs::create_directories(Folder("t/d/dir"));
  fs::create_directories(Folder("t/f"));
  ASSERT_EQ(::mkfifo(Folder("t/f/fifo").c_str(), 0600), 0);
  test::ScopedEnv t("TERMINFO", Folder("t").string());
  for (const char* name : {"huge", "over", "empty", "short", "dir"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(TerminalDescription::Find(name).has_value());
    test::ScopedEnv term("TERM", name);
    const auto described = DescribeTerminal(null_.fd);
    if (cur_term != nullptr) del_curterm(cur_term);
    const auto library = FromLibrary(name, null_.fd);
    ASSERT_EQ(described.has_value(), library.has_value());
    if (library) {
      EXPECT_TRUE(SameDescription(*described, *library));
    }
  }
  // A FIFO: no terminal at all, without the library (which blocks on it).
  bool not_a_file = false;
  EXPECT_FALSE(TerminalDescription::Find("fifo", &not_a_file).has_value());
  EXPECT_TRUE(not_a_file);
  test::ScopedEnv term("TERM", "fifo");
  EXPECT_FALSE(DescribeTerminal(null_.fd).has_value());
  // A file in the first folder that is no entry ends the search: the
  // library, not a later folder, decides.
  WriteFile(Folder("t/x/xterm"), "junk");
  EXPECT_FALSE(TerminalDescription::Find("xterm").has_value());
}

}  // namespace
}  // namespace orvan
