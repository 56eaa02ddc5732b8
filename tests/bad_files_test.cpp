// Bad files: card files of random bytes and lengths, settings files with
// garbage, huge numbers, no line end or a megabyte, and hostile settings.
// The program never crashes, paints only inside the cells meant for a
// value, keeps every card byte as it was, and takes its error paths.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "devices/system_devices.h"
#include "form/card_form.h"
#include "tests/support/harness.h"

namespace orvan::test {
namespace {

constexpr Key kTab = Key::Char(9), kEnter = Key::Char(13);

uint32_t Seed() {
  const char* v = std::getenv("ORVAN_BAD_FILES_SEED");
  return v && *v ? static_cast<uint32_t>(std::strtoul(v, nullptr, 10)) : std::random_device{}();
}

// True for the cells where a card's values or the card count are shown (the
// date's hyphens show only with a date).
bool IsValueCell(int row, int col) {
  if (row == 24 && col >= 9 && col <= 13) return true;
  if (row == 10 && (col == 69 || col == 72)) return true;
  for (int f = 0; f < kFieldCount; ++f) {
    const FieldPlace& p = FieldTable[static_cast<size_t>(f)];
    if (row == p.row && col >= p.col && col < p.col + p.length) return true;
  }
  return false;
}

::testing::AssertionResult SameOutsideValueCells(const Screen& got, const Screen& form) {
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c)
      if (!IsValueCell(r, c) && !(got.At(r, c) == form.At(r, c)))
        return ::testing::AssertionFailure() << "row " << r << ", column " << c << " shows " << int(got.At(r, c).ch)
                                             << ", the empty form " << int(form.At(r, c).ch);
  return ::testing::AssertionSuccess();
}

// The card screen of a run over one blank card, at a browse wait after a key
// (row 1 is cleared in its own colour at every key).
Screen EmptyForm() {
  Session s({CardRecord::Blank()});
  AddStartKeys(s.con);
  s.con.AddKey(Key::Ext(keys::kDown));
  EXPECT_EQ(s.Run(), std::nullopt);
  return s.screen();
}

// A record of one of the kinds of bad bytes.
std::string BadRecord(std::mt19937& rng, int kind) {
  std::string r(kRecordSize, '\0');
  std::uniform_int_distribution<int> byte(0, 255);
  switch (kind) {
    case 0:  // noise
      for (char& c : r) c = static_cast<char>(byte(rng));
      break;
    case 1:  // zero bytes throughout
      break;
    case 2:  // every byte value in the text fields
      for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<char>((i * 7 + 1) & 0xFF);
      break;
    case 3: {  // blank text, dates far outside -9..99
      r.assign(kRecordSize, ' ');
      static constexpr int16_t kDates[] = {32767, -32768, 100, -10, 999, -1000, 12345};
      std::uniform_int_distribution<size_t> pick(0, std::size(kDates) - 1);
      for (int field : {kBirthMonth, kBirthDay, kBirthYear}) {
        const int16_t v = kDates[pick(rng)];
        const size_t at = static_cast<size_t>(LayoutOf(field).offset);
        r[at] = static_cast<char>(v & 0xFF);
        r[at + 1] = static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xFF);
      }
      break;
    }
  }
  return r;
}

TEST(BadFiles, RandomCardFilesLoadShowAndRewriteWithoutPaintingOutsideTheFields) {
  const uint32_t seed = Seed();
  std::cout << "[bad files] seed " << seed << " (ORVAN_BAD_FILES_SEED repeats it)\n";
  std::mt19937 rng(seed);
  const Screen form = EmptyForm();
  std::uniform_int_distribution<int> records(0, 8), kind(0, 3), partial(0, kRecordSize - 1);
  for (int run = 0; run < 40; ++run) {
    const int n = records(rng);
    std::string file;
    for (int i = 0; i < n; ++i) file += BadRecord(rng, kind(rng));
    file += std::string(static_cast<size_t>(run % 3 == 0 ? partial(rng) : 0), '\x7f');
    Session s;
    s.dir.Write("DBASE-01.REC", file);
    AddStartKeys(s.con);
    const int moves = n + 2;
    for (int i = 0; i < moves; ++i) s.con.AddKey(Key::Ext(keys::kDown));
    s.con.AddKey(Key::Ext(keys::kEnd));
    s.con.AddKey(Key::Ext(keys::kPgUp));
    s.con.AddText("\x1b ");
    int checked = 0;
    s.con.on_wait = [&] {
      const size_t left = s.con.KeysLeft();
      // Every browse wait after the first key (row 1 takes its colour then).
      if (left >= 2 && left <= static_cast<size_t>(moves) + 3) {
        ++checked;
        EXPECT_TRUE(SameOutsideValueCells(s.screen(), form)) << "run " << run << ", seed " << seed;
      }
    };
    ASSERT_EQ(s.Run(), 0) << "run " << run << ", seed " << seed;
    EXPECT_EQ(checked, moves + 2);
    // The exit rewrite keeps every byte of every whole record but the RecNo.
    const std::string after = s.dir.Read("DBASE-01.REC");
    ASSERT_EQ(after.size(), static_cast<size_t>(n) * kRecordSize) << "run " << run;
    for (int i = 0; i < n; ++i) {
      const size_t at = static_cast<size_t>(i) * kRecordSize;
      EXPECT_EQ(after.substr(at + 2, kRecordSize - 2), file.substr(at + 2, kRecordSize - 2))
          << "record " << i + 1 << ", run " << run << ", seed " << seed;
    }
  }
}

TEST(BadFiles, AnOversizedCardFileEndsTheStartWithTheMemoryBoxAndIsKept) {
  for (size_t size : {size_t{1} << 20, size_t{10} << 20}) {
    std::mt19937 rng(static_cast<uint32_t>(size));
    std::string file(size, '\0');
    for (char& c : file) c = static_cast<char>(rng());
    Session s;
    s.dir.Write("DBASE-01.REC", file);
    s.con.AddText("  ");  // the box's key, the farewell's
    bool box = false;
    s.con.on_wait = [&] { box = box || ShowsAt(s.screen(), 10, 31, " NOT ENOUGH MEMORY "); };
    EXPECT_EQ(s.Run(), 1) << size;
    EXPECT_TRUE(box) << size;
    EXPECT_TRUE(s.dir.Read("DBASE-01.REC") == file) << size;
  }
}

struct SettingsCase {
  const char* what;
  std::string bytes;
  // A number file with no number in it is input past its end: the fatal box.
  bool Empty() const { return bytes.find_first_not_of(" \t\r\n") == std::string::npos; }
};

std::vector<SettingsCase> GarbageNumberFiles() {
  return {{"letters", "abc\r\n"},
          {"nothing", ""},
          {"blanks only", "   \r\n"},
          {"huge", " 99999999999999999999999999 \r\n"},
          {"huge negative", "-99999999999999999999999999\r\n"},
          {"exponent", "1e308\r\n"},
          {"no line end", " 12"},
          {"zero bytes", std::string("\0\0\x01\xff", 4)},
          {"a megabyte of digits", std::string(1 << 20, '9')},
          {"a megabyte of noise", std::string(1 << 20, '\xb2')}};
}

// What the trap showed, if anything, over a run.
struct Watch {
  bool fatal = false, device = false;
  void Look(const Screen& s) {
    fatal = fatal || s.Text(10, 31, 19) == " NOT ENOUGH MEMORY ";
    device = device || s.Text(10, 31, 19) == "UNABLE TO MAKE CALL";
  }
};

// The counter is the program's own file, but a user may have edited it
// behind the program's back: the add reads it while the program runs.
TEST(BadFiles, AGarbledCounterFileTakesTheAddsPathsAndPaintsOnlyTheCountCells) {
  const Screen form = EmptyForm();
  for (const SettingsCase& c : GarbageNumberFiles()) {
    Session s({MakeCard({{kLastName, "ADAMS"}})});
    AddStartKeys(s.con);
    AddCardKeys(s.con, "BAKER");
    s.con.AddText("  ");
    Watch watch;
    bool written = false;
    s.con.on_wait = [&] {
      if (!written && s.con.KeysLeft() == 11) {
        s.dir.Write("FILE-NUM.DAT", c.bytes);
        written = true;
      }
      watch.Look(s.screen());
    };
    const auto status = s.Run();
    EXPECT_EQ(watch.fatal, c.Empty()) << c.what;
    // The new card is on disk whatever the counter held.
    EXPECT_EQ(RecordsOf(s.dir.Read("DBASE-01.REC")).size(), 2u) << c.what;
    if (watch.fatal) {
      EXPECT_EQ(status, 1) << c.what;
      continue;
    }
    EXPECT_EQ(status, std::nullopt) << c.what;
    for (int col = 1; col <= kCols; ++col)
      if (col < 9 || col > 13) {
        EXPECT_EQ(s.screen().At(24, col), form.At(24, col)) << c.what;
      }
    const std::string count = s.dir.Read("FILE-NUM.DAT");
    EXPECT_EQ(count.substr(count.size() - 2), "\r\n") << c.what;
    EXPECT_LE(count.size(), 16u) << c.what << ": the counter is one number line";
  }
}

TEST(BadFiles, AGarbledMarginFileNeitherCrashesThePrintMenuNorTouchesTheCards) {
  for (const SettingsCase& c : GarbageNumberFiles()) {
    Session s({MakeCard({{kLastName, "ADAMS"}, {kHomeAddress, "1 MAIN ST"}})});
    const std::string cards = s.dir.Read("DBASE-01.REC");
    s.dir.Write("L-MARGIN.DAT", c.bytes);
    AddStartKeys(s.con);
    s.con.AddText("PH L E");  // a label, a listing, leave the menu
    s.con.AddText("  ");
    Watch watch;
    s.con.on_wait = [&] { watch.Look(s.screen()); };
    const auto status = s.Run();
    EXPECT_EQ(watch.fatal, c.Empty()) << c.what;
    if (watch.fatal) {
      EXPECT_EQ(status, 1) << c.what;
    } else {
      EXPECT_EQ(status, std::nullopt) << c.what;
      EXPECT_EQ(s.printer.jobs, 2) << c.what;
    }
    EXPECT_EQ(s.dir.Read("DBASE-01.REC"), cards) << c.what;
  }
}

TEST(BadFiles, AGarbledModemSettingsFileNeitherCrashesTheDialerNorTouchesTheCards) {
  const SettingsCase cases[] = {
      {"nothing", ""},
      {"one item", "\"1\"\r\n"},
      {"two items, no line end", "\"1\",\"2400\""},
      {"unclosed quote", "\"1,2400,ATDT\r\n"},
      {"zero bytes", std::string("\0,\0,\0", 5)},
      {"a megabyte of quotes", std::string(1 << 20, '"')},
      {"a megabyte of commas", std::string(1 << 20, ',')},
      {"a huge item", "\"1\",\"2400\",\"" + std::string(100000, 'D') + "\"\r\n"},
  };
  for (const SettingsCase& c : cases) {
    Session s({MakeCard({{kLastName, "ADAMS"}, {kHomePhone, "555-123-4567"}})});
    const std::string cards = s.dir.Read("DBASE-01.REC");
    s.dir.Write("TEL-OPT.DAT", c.bytes);
    AddStartKeys(s.con);
    s.con.AddText("THA   ");
    Watch watch;
    s.con.on_wait = [&] { watch.Look(s.screen()); };
    const auto status = s.Run();
    if (watch.fatal) {
      EXPECT_EQ(status, 1) << c.what;
    } else {
      EXPECT_EQ(status, std::nullopt) << c.what;
    }
    EXPECT_EQ(s.dir.Read("DBASE-01.REC"), cards) << c.what;
    for (const std::string& opened : s.serial.opened)
      EXPECT_LE(opened.size(), 200u) << c.what << ": " << opened.substr(0, 80);
  }
}

// Hostile settings reach the machine's own serial ports and printer: a port
// that names a path, a speed that smuggles in settings or a command, a
// printer that is a folder. Each is refused as a device error.
TEST(HostileInputs, SettingsNeverNameAPathOrACommand) {
  const char* modem_files[] = {
      "\"../x\",\"2400\",\"ATDT\"\r\n",
      "\"1\",\"2400;touch PWNED\",\"ATDT\"\r\n",
      "\"1\",\"2400,E,7,2\",\"ATDT\"\r\n",
      "\"/dev/null\",\"2400\",\"ATDT\"\r\n",
      "\"1$(touch PWNED)\",\"2400\",\"ATDT\"\r\n",
  };
  for (const char* tel : modem_files) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("work").c_str(), 0755), 0);
    dir.Write("work/DBASE-01.REC", CardFileBytes({MakeCard({{kHomePhone, "555-123-4567"}})}));
    dir.Write("work/TEL-OPT.DAT", tel);
    ::setenv("ORVAN_COM1", dir.File("com1").c_str(), 1);
    ::setenv("ORVAN_COM2", dir.File("com2").c_str(), 1);
    HeadlessConsole con;
    AddStartKeys(con);
    con.AddText("THA   ");
    Watch watch;
    con.on_wait = [&] { watch.Look(con.screen()); };
    {
      Folder folder(dir.File("work"));
      RecordingPrinter printer;
      auto serial = MakeSystemSerialPorts();
      Program p(con, folder, printer, *serial);
      try {
        p.Run();
      } catch (const KeysExhausted&) {
      }
    }
    ::unsetenv("ORVAN_COM1");
    ::unsetenv("ORVAN_COM2");
    EXPECT_TRUE(watch.device) << tel;
    EXPECT_FALSE(watch.fatal) << tel;
    EXPECT_FALSE(dir.Exists("x")) << tel;
    EXPECT_FALSE(dir.Exists("com1")) << tel;
    EXPECT_FALSE(dir.Exists("work/PWNED")) << tel;
  }
  {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("printer").c_str(), 0755), 0);
    dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "ADAMS"}})}));
    ::setenv("ORVAN_PRINTER", dir.File("printer").c_str(), 1);
    auto printer = MakeSystemPrinter();
    ::unsetenv("ORVAN_PRINTER");
    HeadlessConsole con;
    AddStartKeys(con);
    con.AddText("PL E");
    Watch watch;
    con.on_wait = [&] { watch.Look(con.screen()); };
    {
      Folder folder(dir.path());
      FakeSerialPorts serial;
      Program p(con, folder, *printer, serial);
      try {
        p.Run();
      } catch (const KeysExhausted&) {
      }
    }
    EXPECT_TRUE(watch.device);
    EXPECT_FALSE(watch.fatal);
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("printer")));
  }
}

}  // namespace
}  // namespace orvan::test
