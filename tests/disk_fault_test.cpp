// A failing disk under the commands that write: the record write of edit and
// add, the counter write of add and delete, and the exit rewrite. Each
// failure shows one of the error trap's boxes, and DBASE-01.REC never ends
// with fewer cards in use than it had before the failing command.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "text/text_format.h"

namespace orvan::test {
namespace {

namespace fs = std::filesystem;

constexpr Key kTab = Key::Char(9), kEnter = Key::Char(13);

struct FaultGuard {
  ~FaultGuard() { SetFaultHook(nullptr); }
};

std::vector<CardRecord> ThreeCards() {
  return {MakeCard({{kLastName, "ADAMS"}}), MakeCard({{kLastName, "BAKER"}}), MakeCard({{kLastName, "CLARK"}})};
}

// The last names of the whole records of DBASE-01.REC.
std::vector<std::string> NamesOnDisk(const TempDir& dir) {
  std::vector<std::string> out;
  for (const CardRecord& r : RecordsOf(dir.Read("DBASE-01.REC"))) out.emplace_back(TrimRight(r.Text(kLastName)));
  return out;
}

enum class Box { kDevice, kFatal };

// Which box the trap painted, read from the screen at the key wait after it.
std::optional<Box> BoxOnScreen(const Screen& s) {
  if (s.Text(10, 31, 19) == "UNABLE TO MAKE CALL") return Box::kDevice;
  if (s.Text(10, 31, 19) == " NOT ENOUGH MEMORY ") return Box::kFatal;
  return std::nullopt;
}

struct Fault {
  const char* what;
  SysOp op;
  const char* file;  // the file whose operation fails
  InjectedFault fault;
  Box box;
};

// The injected failures, each against the file one command writes.
constexpr Fault kRecordFaults[] = {
    {"full disk", SysOp::Write, "DBASE-01.REC", {ENOSPC, -1}, Box::kFatal},
    {"short write then full", SysOp::Write, "DBASE-01.REC", {0, 100}, Box::kFatal},
    {"fsync EIO", SysOp::Fsync, "DBASE-01.REC", {EIO, -1}, Box::kDevice},
    {"quota", SysOp::Write, "DBASE-01.REC", {EDQUOT, -1}, Box::kFatal},
};
constexpr Fault kCounterFaults[] = {
    {"counter create", SysOp::Open, "FILE-NUM.DAT", {ENOSPC, -1}, Box::kFatal},
    {"counter write", SysOp::Write, "FILE-NUM.DAT", {ENOSPC, -1}, Box::kFatal},
    {"counter fsync", SysOp::Fsync, "FILE-NUM.DAT", {EIO, -1}, Box::kDevice},
    {"counter close", SysOp::Close, "FILE-NUM.DAT", {EIO, -1}, Box::kDevice},
};

// Arms `f` from the first command key on: start-up writes the same files.
void ArmAfterStartUp(Session& s, const Fault& f, bool& armed) {
  s.con.on_wait = [&s, &armed] {
    if (s.program().trap.armed()) armed = true;
  };
  int writes = 0;
  SetFaultHook([&armed, f, writes](SysOp op, const std::string& name) mutable {
    // A file's name, or that of the temporary file that replaces it ("~").
    if (!armed || op != f.op || name.rfind(f.file, 0) != 0) return InjectedFault{};
    if (f.fault.short_write >= 0) return InjectedFault{writes++ == 0 ? 0 : ENOSPC, 100};
    return f.fault;
  });
}

// Runs the command keys with `f` injected; afterwards the trap's box must
// have shown, and the keys for it (one at the box, one at the farewell) are
// given. Returns the screen at the box's key wait.
struct Outcome {
  std::optional<int> status;
  std::optional<Box> box;
};
Outcome RunWithFault(Session& s, const Fault& f) {
  FaultGuard guard;
  bool armed = false;
  ArmAfterStartUp(s, f, armed);
  Outcome out;
  auto previous = s.con.on_wait;
  s.con.on_wait = [&, previous] {
    previous();
    if (!out.box) out.box = BoxOnScreen(s.screen());
  };
  out.status = s.Run();
  return out;
}

TEST(DiskFaults, AFailedRecordWriteOfAnEditShowsTheTrapAndKeepsEveryCard) {
  for (const Fault& f : kRecordFaults) {
    Session s(ThreeCards());
    AddStartKeys(s.con);
    s.con.AddKey(Key::Ext(keys::kDown));
    s.con.AddText("E");
    s.con.AddKey(kTab);
    s.con.AddKey(kTab);
    s.con.AddText("BAKERSFIELD");
    s.con.AddKey(kEnter);
    s.con.AddText("  ");  // the box's key, then the farewell's (or a browse key)
    Outcome out = RunWithFault(s, f);
    EXPECT_EQ(out.box, f.box) << f.what;
    if (f.box == Box::kFatal) {
      EXPECT_EQ(out.status, 1) << f.what;
    }
    ASSERT_GE(RecordsOf(s.dir.Read("DBASE-01.REC")).size(), 3u) << f.what;
    auto names = NamesOnDisk(s.dir);
    EXPECT_EQ(names[0], "ADAMS") << f.what;
    EXPECT_EQ(names[2], "CLARK") << f.what;
  }
}

TEST(DiskFaults, AFailedRecordWriteOfAnAddLeavesTheCardsThatWereThere) {
  for (const Fault& f : kRecordFaults) {
    Session s(ThreeCards());
    const std::string before = s.dir.Read("DBASE-01.REC");
    AddStartKeys(s.con);
    AddCardKeys(s.con, "DAVIS");
    s.con.AddText("  ");
    Outcome out = RunWithFault(s, f);
    EXPECT_EQ(out.box, f.box) << f.what;
    if (f.box == Box::kFatal) {
      EXPECT_EQ(out.status, 1) << f.what;
    }
    const std::string after = s.dir.Read("DBASE-01.REC");
    // The three cards are untouched; a torn fourth record is a partial one,
    // which the next start-up ignores.
    ASSERT_GE(after.size(), before.size()) << f.what;
    EXPECT_EQ(after.substr(0, before.size()), before) << f.what;
    if (f.fault.short_write >= 0) {
      EXPECT_LT(after.size(), 4 * kRecordSize) << f.what;
    }

    Session next;
    next.dir.Write("DBASE-01.REC", after);
    AddStartKeys(next.con);
    ASSERT_EQ(next.Run(), std::nullopt);
    EXPECT_GE(next.program().deck.CardCount(), 3) << f.what;
  }
}

TEST(DiskFaults, AFailedCounterWriteAfterAnAddKeepsTheNewCardOnDisk) {
  for (const Fault& f : kCounterFaults) {
    Session s(ThreeCards());
    AddStartKeys(s.con);
    AddCardKeys(s.con, "DAVIS");
    s.con.AddText("  ");
    Outcome out = RunWithFault(s, f);
    EXPECT_EQ(out.box, f.box) << f.what;
    EXPECT_EQ(NamesOnDisk(s.dir), (std::vector<std::string>{"ADAMS", "BAKER", "CLARK", "DAVIS"})) << f.what;
  }
}

TEST(DiskFaults, AFailedCounterWriteAfterADeleteLosesNoCard) {
  for (const Fault& f : kCounterFaults) {
    Session s(ThreeCards());
    const std::string before = s.dir.Read("DBASE-01.REC");
    AddStartKeys(s.con);
    s.con.AddText("Dy");
    s.con.AddText("  ");
    Outcome out = RunWithFault(s, f);
    EXPECT_EQ(out.box, f.box) << f.what;
    EXPECT_EQ(s.dir.Read("DBASE-01.REC"), before) << f.what;
  }
}

// Every step of the exit rewrite that can fail: before the rename the old
// file stays whole; a failure after it (the folder's sync) leaves the new.
TEST(DiskFaults, AFailedExitRewriteLeavesTheCompleteOldOrNewFile) {
  const Fault faults[] = {
      {"temp create", SysOp::Open, "R-Z-FILE.TMP", {ENOSPC, -1}, Box::kFatal},
      {"temp full", SysOp::Write, "R-Z-FILE.TMP", {ENOSPC, -1}, Box::kFatal},
      {"temp short write", SysOp::Write, "R-Z-FILE.TMP", {0, 100}, Box::kFatal},
      {"temp fsync", SysOp::Fsync, "R-Z-FILE.TMP", {EIO, -1}, Box::kDevice},
      {"temp close", SysOp::Close, "R-Z-FILE.TMP", {EIO, -1}, Box::kDevice},
      {"card file close", SysOp::Close, "DBASE-01.REC", {EIO, -1}, Box::kDevice},
      {"rename", SysOp::Rename, "DBASE-01.REC", {EIO, -1}, Box::kDevice},
      {"rename full", SysOp::Rename, "DBASE-01.REC", {ENOSPC, -1}, Box::kFatal},
  };
  for (const Fault& f : faults) {
    // A deletion and an addition make the new file differ from the old.
    Session s(ThreeCards());
    AddStartKeys(s.con);
    s.con.AddText("Dy");
    AddCardKeys(s.con, "DAVIS");
    std::string old_file;
    bool taken = false;
    s.con.AddText("\x1b");
    s.con.AddText("  ");
    Outcome out;
    {
      FaultGuard guard;
      bool armed = false;
      ArmAfterStartUp(s, f, armed);
      // Armed only at the ESC key: the add writes DBASE-01.REC and the counter.
      s.con.on_wait = [&] {
        if (s.con.KeysLeft() == 3 && !taken) {
          old_file = s.dir.Read("DBASE-01.REC");
          taken = true;
          armed = true;
        }
        if (!out.box) out.box = BoxOnScreen(s.screen());
      };
      out.status = s.Run();
    }
    ASSERT_TRUE(taken) << f.what;
    EXPECT_EQ(out.box, f.box) << f.what;
    EXPECT_EQ(out.status, 1) << f.what << ": a failed rewrite is not an orderly end";
    EXPECT_EQ(s.dir.Read("DBASE-01.REC"), old_file) << f.what;
    EXPECT_EQ(NamesOnDisk(s.dir), (std::vector<std::string>{"ADAMS", "BAKER", "CLARK", "DAVIS"})) << f.what;
    EXPECT_FALSE(s.dir.Exists("R-Z-FILE.TMP")) << f.what;
  }
  {
    Fault f{"folder sync", SysOp::Fsync, "", {EIO, -1}, Box::kDevice};
    Session s(ThreeCards());
    AddStartKeys(s.con);
    s.con.AddText("Dy\x1b  ");
    FaultGuard guard;
    bool exiting = false;
    s.con.on_wait = [&] { exiting = s.con.KeysLeft() == 2; };
    SetFaultHook([&](SysOp op, const std::string& name) {
      return exiting && op == SysOp::Fsync && name == s.dir.path() ? InjectedFault{EIO, -1} : InjectedFault{};
    });
    s.Run();
    EXPECT_EQ(NamesOnDisk(s.dir), (std::vector<std::string>{"BAKER", "CLARK"})) << f.what;
  }
}

// A real full disk: the folder on a 64 KiB tmpfs in a mount namespace of a
// child process, filled up but for the last page of the card file. Returns
// false when mounting is not possible here. The child leaves the card file
// before and after, and "status fatal device" in STATUS, in `out`.
bool RunOnFullDisk(const TempDir& out, int adds) {
  TempDir mnt;
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS) != 0) ::_exit(77);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
    if (::mount("tmpfs", mnt.path().c_str(), "tmpfs", 0, "size=64k") != 0) ::_exit(77);
    std::vector<CardRecord> cards;
    for (int i = 0; i < 60; ++i) cards.push_back(MakeCard({{kLastName, "CARD" + std::to_string(i)}}));
    const std::string start = CardFileBytes(cards);
    mnt.Write("DBASE-01.REC", start);
    // The settings files exist already: rewriting them reuses their pages.
    mnt.Write("FILE-NUM.DAT", " 60 \r\n");
    mnt.Write("L-MARGIN.DAT", " 5 \r\n");
    mnt.Write("TEL-OPT.DAT", "\"1\",\"2400\",\"ATDT\"\r\n");
    // One page is left free, for the temporary files that replace the
    // counter; the card file's growth takes it.
    mnt.Write("PAD", std::string(4096, 'p'));
    {
      std::ofstream fill(mnt.File("FILLER"), std::ios::binary);
      std::string block(1024, 'x');
      while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) fill.flush();
    }
    fs::remove(mnt.File("PAD"));
    HeadlessConsole con;
    AddStartKeys(con);
    for (int i = 0; i < adds; ++i) {
      AddCardKeys(con, "ADDED" + std::to_string(i));
    }
    con.AddText("\x1b");
    for (int i = 0; i < 6; ++i) con.AddText(" ");
    bool fatal = false, device = false;
    con.on_wait = [&] {
      auto b = BoxOnScreen(con.screen());
      fatal = fatal || b == Box::kFatal;
      device = device || b == Box::kDevice;
    };
    int status = -1;
    try {
      Folder folder(mnt.path());
      RecordingPrinter printer;
      FakeSerialPorts serial;
      Program p(con, folder, printer, serial);
      status = p.Run();
    } catch (const std::exception& e) {
      out.Write("ERROR", e.what());
    }
    out.Write("STATUS", std::to_string(status) + " " + std::to_string(fatal) + " " + std::to_string(device));
    out.Write("START", start);
    out.Write("AFTER", mnt.Read("DBASE-01.REC"));
    ::_exit(0);
  }
  int wstatus = 0;
  if (::waitpid(pid, &wstatus, 0) != pid || !WIFEXITED(wstatus)) {
    ADD_FAILURE() << "the full-disk run did not end normally";
    return true;
  }
  return WEXITSTATUS(wstatus) != 77;
}

TEST(DiskFaults, ATinyFileSystemThatFillsUpLosesNoCard) {
  // 40 additions fill the disk; 5 fit, and then the exit rewrite finds no room.
  for (int adds : {40, 5}) {
    TempDir out;
    if (!RunOnFullDisk(out, adds)) GTEST_SKIP() << "cannot mount a 64k tmpfs here (needs root and a mount namespace)";
    ASSERT_FALSE(out.Exists("ERROR")) << out.Read("ERROR");
    EXPECT_EQ(out.Read("STATUS"), "1 1 0") << adds
                                           << " adds: the full disk ends the program "
                                              "through the fatal box";
    const std::string start = out.Read("START"), after = out.Read("AFTER");
    ASSERT_GE(after.size(), start.size());
    EXPECT_EQ(after.substr(0, start.size()), start) << adds;
    // The cards added before the disk filled up are there, in order.
    auto records = RecordsOf(after);
    if (adds == 5) {
      EXPECT_EQ(records.size(), 65u);
    }
    if (adds == 40) {
      EXPECT_LT(records.size(), 100u) << "the disk was expected to fill up";
    }
    for (size_t i = start.size() / kRecordSize; i < records.size(); ++i)
      EXPECT_EQ(TrimRight(records[i].Text(kLastName)), "ADDED" + std::to_string(i - 60));
  }
}

}  // namespace
}  // namespace orvan::test
