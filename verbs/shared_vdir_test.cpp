// orvan-cards sync in a vdir that other programs write too: files written
// during a sync survive, a card met on both sides is one card in either
// order of a first sync, a lost side file deletes nothing, a card changed
// on both sides merges field by field, and the files keep their modes.
// Also orvan-cards merge, as vdirsyncer runs it on a conflict.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "cards/card_file.h"
#include "cards/identity_file.h"
#include "cards/testing/card_fixtures.h"
#include "cards/testing/card_folder.h"
#include "files/files.h"
#include "formats/vcard_merge.h"
#include "tests/support/temp_dir.h"
#include "text/text_format.h"
#include "transfers/vdir.h"
#include "transfers/vdir_files.h"
#include "verbs/testing/cards_run.h"

namespace orvan::verbs {
namespace {

using namespace formats;
using namespace transfers;

using cards_test::Cards;
using cards_test::Result;
using test::CardFileBytes;
using test::ChangeCardFile;
using test::MakeCard;
using test::TempDir;

std::string Vcard(const std::string& uid, const std::string& last, const std::string& phone,
                  const std::string& extra = "") {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + (uid.empty() ? "" : "UID:" + uid + "\r\n") + "N:" + last +
         ";Ann;;;\r\nFN:Ann " + last + "\r\nTEL;TYPE=HOME:" + phone + "\r\n" + extra + "END:VCARD\r\n";
}

struct Shared {
  TempDir dir;
  std::string vdir = dir.File("vd");

  Result Sync() { return Cards({"--dir", dir.path(), "sync", vdir}); }
  // Every card file of the vdir: name, last name, UID.
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (const VdirItem& item : ReadVdir(Folder(vdir)).items)
      out.push_back(item.file + " " + std::string(TrimBlanks(item.card.card.Text(kLastName))) + " " + item.uid);
    return out;
  }
  std::string FileOf(const std::string& last) const {
    for (const VdirItem& item : ReadVdir(Folder(vdir)).items)
      if (TrimBlanks(item.card.card.Text(kLastName)) == last) return vdir + "/" + item.file;
    return "";
  }
  std::vector<std::string> CardFile() const {
    std::vector<std::string> out;
    for (const CardRecord& c : test::RecordsOf(dir.Read(kCardFileName)))
      out.push_back(std::string(TrimBlanks(c.Text(kLastName))) + " " + std::string(TrimBlanks(c.Text(kHomePhone))) +
                    " " + std::string(TrimBlanks(c.Text(kInformation))));
    return out;
  }
};

void Edit(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = test::ReadFile(path);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << text;
  text.replace(at, from.size(), to);
  test::WriteFile(path, text);
}

void Import(Shared& s, const std::string& vcards) {
  s.dir.Write("phone.vcf", vcards);
  Result r = Cards({"--dir", s.dir.path(), "import", s.dir.File("phone.vcf")});
  ASSERT_EQ(r.status, 0) << r.err;
}

// Another program writes while the sync runs: at each file operation of
// the sync in turn, a new file comes in and a file the sync is to rewrite
// is replaced by rename, as vdirsyncer writes. Both are there afterwards as
// that program wrote them, and the next sync takes them up. The same on a
// file system without RENAME_EXCHANGE and RENAME_NOREPLACE (the test seam
// fails them as such a one does).
TEST(SharedVdir, FilesWrittenDuringASyncSurvive) {
  for (const bool without_flags : {false, true}) {
    SCOPED_TRACE(without_flags ? "without RENAME_EXCHANGE" : "with RENAME_EXCHANGE");
    long ops = 0;
    long fallbacks = 0;
    for (long hold_at = 1;; ++hold_at) {
      Shared s;
      Import(s, Vcard("a", "ADAMS", "555-0101") + Vcard("b", "BAKER", "555-0202"));
      ASSERT_EQ(s.Sync().status, 0);
      ChangeCardFile(s.dir, [](CardTable& cards, int&) { cards(1).SetText(kHomePhone, "555-0111"); });
      const std::string adams = s.FileOf("ADAMS");
      const std::string theirs = Vcard("a", "ADAMS", "555-0101", "NOTE:from the phone\r\n");
      const std::string fresh = Vcard("c", "CLARK", "555-0303");
      long n = 0;
      bool written = false;
      SetFaultHook([&](SysOp op, const std::string&) {
        if (op == SysOp::Exchange && without_flags) {
          ++fallbacks;
          return InjectedFault{EINVAL};
        }
        if (++n == hold_at && !written) {
          written = true;
          test::WriteFile(s.vdir + "/clark.vcf", fresh);
          test::WriteFile(s.vdir + "/.tmp-adams", theirs);
          ::rename((s.vdir + "/.tmp-adams").c_str(), adams.c_str());
        }
        return InjectedFault{};
      });
      Result r = s.Sync();
      SetFaultHook(nullptr);
      if (!written) {
        ops = n;
        break;
      }
      ASSERT_EQ(r.status, 0) << "held at " << hold_at << ": " << r.err;
      EXPECT_EQ(test::ReadFile(s.vdir + "/clark.vcf"), fresh) << "held at " << hold_at;
      const std::string now = test::ReadFile(adams);
      // Replaced before the sync read it, the file is merged; after, it is
      // left alone for the next sync.
      EXPECT_NE(now.find("NOTE:from the phone"), std::string::npos) << "held at " << hold_at << ":\n" << now;
      r = s.Sync();
      ASSERT_EQ(r.status, 0) << r.err;
      // The other program's note is kept; its file came after this sync's
      // rewrite or before it, and so holds the old number or the new.
      const std::vector<std::string> cards = s.CardFile();
      ASSERT_EQ(cards.size(), 3u);
      EXPECT_TRUE(cards[0] == "ADAMS 555-0111 from the phone" || cards[0] == "ADAMS 555-0101 from the phone")
          << "held at " << hold_at << ": " << cards[0] << "\n"
          << r.out << r.err;
      EXPECT_EQ(cards[2], "CLARK 555-0303 ");
      const std::string merged = test::ReadFile(adams);
      EXPECT_NE(merged.find(cards[0].substr(6, 8)), std::string::npos) << merged;
      EXPECT_NE(merged.find("NOTE:from the phone"), std::string::npos) << merged;
      EXPECT_NE(s.Sync().out.find("nothing to do"), std::string::npos) << "held at " << hold_at;
      EXPECT_EQ(s.Files().size(), 3u);
    }
    EXPECT_GT(ops, 4);
    if (without_flags) {
      EXPECT_GT(fallbacks, 0);
    }
  }
}

// A phone's export imported, and a vdir that holds the same people under
// the phone's UIDs, with what the card has no place for: in either order of
// the first sync, one card and one file each, under the phone's UID.
TEST(SharedVdir, ACardMetOnBothSidesIsPairedInEitherOrder) {
  const std::string phone_adams = Vcard("phone-a", "ADAMS", "555-0101", "EMAIL:ann@example.org\r\n");
  const std::string phone_baker = Vcard("phone-b", "BAKER", "555-0202", "PHOTO:data:image/png;base64,AAAA\r\n");
  for (bool sync_first : {false, true}) {
    SCOPED_TRACE(sync_first ? "synced before the phone's copies came" : "the phone's copies there at the first sync");
    Shared s;
    // The export of the phone without its UIDs, as a phone's file often is.
    Import(s, Vcard("", "ADAMS", "555-0101") + Vcard("", "BAKER", "555-0202"));
    if (sync_first) {
      ASSERT_EQ(s.Sync().status, 0);
      ASSERT_EQ(s.Files().size(), 2u);
    } else {
      ASSERT_EQ(::mkdir(s.vdir.c_str(), 0777), 0);
    }
    test::WriteFile(s.vdir + "/phone-a.vcf", phone_adams);
    test::WriteFile(s.vdir + "/phone-b.vcf", phone_baker);
    Result r = s.Sync();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("2 paired"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(s.Files(), (std::vector<std::string>{"phone-a.vcf ADAMS phone-a", "phone-b.vcf BAKER phone-b"})) << r.out;
    EXPECT_EQ(s.CardFile(), (std::vector<std::string>{"ADAMS 555-0101 ", "BAKER 555-0202 "}));
    EXPECT_EQ(test::IdentitiesByLastName(s.dir).at("ADAMS").uid, "phone-a");
    EXPECT_EQ(test::ReadFile(s.vdir + "/phone-a.vcf"), phone_adams) << "the phone's file as it was";
    EXPECT_EQ(test::ReadFile(s.vdir + "/phone-b.vcf"), phone_baker);
    EXPECT_NE(s.Sync().out.find("nothing to do"), std::string::npos);
  }
}

// The side file of identities lost, then a card edited: nothing is deleted
// on either side, and the edit goes out into the card's own file.
TEST(SharedVdir, ALostSideFileDeletesNothing) {
  Shared s;
  Import(s, Vcard("a", "ADAMS", "555-0101") + Vcard("b", "BAKER", "555-0202") + Vcard("c", "CLARK", "555-0303"));
  ASSERT_EQ(s.Sync().status, 0);
  Edit(s.FileOf("BAKER"), "END:VCARD", "EMAIL:bob@example.org\r\nEND:VCARD");
  ASSERT_EQ(s.Sync().status, 0);
  const std::vector<std::string> files = s.Files();
  for (const char* lost : {"remove", "remake"}) {
    SCOPED_TRACE(lost);
    ::unlink(s.dir.File(kIdentityFileName).c_str());
    if (std::string(lost) == "remake") {
      ASSERT_EQ(Cards({"--dir", s.dir.path(), "export", "-o", "/dev/null"}).status, 0);
    }
    ChangeCardFile(s.dir, [](CardTable& cards, int&) { cards(2).SetText(kHomePhone, "555-0222"); });
    Result r = s.Sync();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("removed"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("deleted from"), std::string::npos) << r.out;
    EXPECT_EQ(s.Files(), files) << r.out << r.err;
    const std::string baker = test::ReadFile(s.FileOf("BAKER"));
    EXPECT_NE(baker.find("555-0222"), std::string::npos) << baker;
    EXPECT_NE(baker.find("EMAIL:bob@example.org"), std::string::npos) << baker;
    EXPECT_EQ(s.CardFile().size(), 3u);
    EXPECT_NE(s.Sync().out.find("nothing to do"), std::string::npos);
    ChangeCardFile(s.dir, [](CardTable& cards, int&) { cards(2).SetText(kHomePhone, "555-0202"); });
    ASSERT_EQ(s.Sync().status, 0);
  }
}

// A card changed on both sides merges field by field: a field changed on
// one side takes that side's value; one changed on both to different
// values keeps the card file's, and the vdir's is kept in the copy the
// report names.
TEST(SharedVdir, ACardChangedOnBothSidesMergesFieldByField) {
  Shared s;
  Import(s, Vcard("a", "ADAMS", "555-0101"));
  ASSERT_EQ(s.Sync().status, 0);
  ChangeCardFile(s.dir, [](CardTable& cards, int&) { cards(1).SetText(kHomePhone, "555-0111"); });
  Edit(s.FileOf("ADAMS"), "END:VCARD", "NOTE:call after six\r\nEMAIL:ann@example.org\r\nEND:VCARD");
  Result r = s.Sync();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("conflict:"), std::string::npos) << r.out;
  EXPECT_EQ(s.CardFile(), (std::vector<std::string>{"ADAMS 555-0111 call after six"}));
  std::string file = test::ReadFile(s.FileOf("ADAMS"));
  EXPECT_NE(file.find("555-0111"), std::string::npos) << file;
  EXPECT_NE(file.find("NOTE:call after six"), std::string::npos) << file;
  EXPECT_NE(file.find("EMAIL:ann@example.org"), std::string::npos) << file;

  ChangeCardFile(s.dir, [](CardTable& cards, int&) { cards(1).SetText(kHomePhone, "555-0122"); });
  Edit(s.FileOf("ADAMS"), "555-0111", "555-0133");
  Edit(s.FileOf("ADAMS"), "NOTE:call after six", "NOTE:call before six");
  r = s.Sync();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("conflict: card 1 (ADAMS, Ann) changed in DBASE-01.REC and in the vdir (HomePhone)"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(s.CardFile(), (std::vector<std::string>{"ADAMS 555-0122 call before six"}));
  const size_t at = r.out.find("the vdir's is kept as ");
  ASSERT_NE(at, std::string::npos);
  const std::string copy = r.out.substr(at + 22, r.out.find('\n', at) - at - 22);
  EXPECT_NE(test::ReadFile(copy).find("555-0133"), std::string::npos);
  EXPECT_NE(s.Sync().out.find("nothing to do"), std::string::npos);
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// New files take the umask's mode, a rewritten file keeps its own; the
// vdir and its missing parents are made.
TEST(SharedVdir, FilesTakeTheUmasksModeOrTheReplacedFilesMode) {
  Shared s;
  s.vdir = s.dir.File("a/b/vd");
  Import(s, Vcard("a", "ADAMS", "555-0101") + Vcard("b", "BAKER", "555-0202"));
  const mode_t old = ::umask(077);
  Result r = s.Sync();
  ::umask(old);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ModeOf(s.vdir), 0700u);
  EXPECT_EQ(ModeOf(s.FileOf("ADAMS")), 0600u);
  ASSERT_EQ(::chmod(s.FileOf("BAKER").c_str(), 0640), 0);
  ChangeCardFile(s.dir, [](CardTable& cards, int&) { cards(2).SetText(kHomePhone, "555-0222"); });
  ASSERT_EQ(s.Sync().status, 0);
  EXPECT_NE(test::ReadFile(s.FileOf("BAKER")).find("555-0222"), std::string::npos);
  EXPECT_EQ(ModeOf(s.FileOf("BAKER")), 0640u);
  if (::geteuid() != 0) return;

  // Run as root in a user's vdir: the files stay the user's, new ones too.
  const uid_t user = 65534;
  const gid_t group = 65534;
  ASSERT_EQ(::chown(s.vdir.c_str(), user, group), 0);
  for (const char* last : {"ADAMS", "BAKER"}) ASSERT_EQ(::chown(s.FileOf(last).c_str(), user, group), 0);
  ChangeCardFile(s.dir, [](CardTable& cards, int& count) {
    cards(1).SetText(kHomePhone, "555-0111");
    cards(++count) = MakeCard({{kLastName, "CLARK"}});
    cards(count).SetRecNo(static_cast<int16_t>(count));
  });
  ASSERT_EQ(s.Sync().status, 0);
  for (const char* last : {"ADAMS", "BAKER", "CLARK"}) {
    struct stat st {};
    ASSERT_EQ(::stat(s.FileOf(last).c_str(), &st), 0) << last;
    EXPECT_EQ(st.st_uid, user) << last;
    EXPECT_EQ(st.st_gid, group) << last;
  }
  EXPECT_NE(test::ReadFile(s.FileOf("ADAMS")).find("555-0111"), std::string::npos);
}

// Runs `sync` as the unprivileged user 65534 in a child process (the test
// runs as root): the card folder is made theirs first. Returns the exit
// status; the report goes to `log` in the card folder.
int SyncAsUser(Shared& s, const std::string& not_theirs) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(s.dir.path()))
    if (entry.path() != not_theirs) ::lchown(entry.path().c_str(), 65534, 65534);
  ::chown(s.dir.path().c_str(), 65534, 65534);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
      ::_exit(99);
    const Result r = s.Sync();
    test::WriteFile(s.dir.File("log"), r.out + r.err);
    ::_exit(r.status);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string LogOf(const Shared& s) { return s.dir.Exists("log") ? s.dir.Read("log") : ""; }

// A vdir that is a mount point, and one in a folder the user may not write
// to: neither can be replaced or have a file made beside it, and a sync
// needs neither. New files, a rewrite, a removal and a card from the vdir
// all go through, in the same folder.
TEST(SharedVdir, AMountPointOrAnUnwritableParentDoesNotBlockTheSync) {
  struct Case {
    const char* what;
    // Makes the vdir's place; returns how to sync there, or "" with the
    // reason the case is skipped.
    std::function<std::string(Shared&, std::function<int()>&)> place;
  } cases[] = {
      {"a mount point",
       [](Shared& s, std::function<int()>& sync) -> std::string {
         if (::geteuid() != 0) return "mounting a file system needs root";
         if (::mkdir(s.vdir.c_str(), 0755) != 0) return "mkdir failed";
         if (::mount("tmpfs", s.vdir.c_str(), "tmpfs", 0, "mode=0755") != 0)
           return std::string("tmpfs cannot be mounted here: ") + std::strerror(errno);
         sync = [&s] { return s.Sync().status; };
         return "";
       }},
      {"a folder in a parent the user may not write",
       [](Shared& s, std::function<int()>& sync) -> std::string {
         const std::string parent = s.dir.File("locked");
         s.vdir = parent + "/vd";
         if (::mkdir(parent.c_str(), 0755) != 0 || ::mkdir(s.vdir.c_str(), 0755) != 0) return "mkdir failed";
         ::chmod(parent.c_str(), 0555);
         if (::geteuid() == 0)  // the parent stays root's, everything else is the user's
           sync = [&s, parent] { return SyncAsUser(s, parent); };
         else
           sync = [&s] { return s.Sync().status; };
         return "";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shared s;
    Import(s, Vcard("a", "ADAMS", "555-0101") + Vcard("b", "BAKER", "555-0202") + Vcard("c", "CLARK", "555-0303"));
    std::function<int()> sync;
    const std::string skip = c.place(s, sync);
    if (!skip.empty()) {
      std::printf("skipped %s: %s\n", c.what, skip.c_str());
      continue;
    }
    struct Unmount {
      std::string path;
      bool mounted;
      ~Unmount() {
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
      }
    } unmount{s.vdir, std::string(c.what) == "a mount point"};
    struct stat before {};
    ASSERT_EQ(::stat(s.vdir.c_str(), &before), 0);

    ASSERT_EQ(sync(), 0) << LogOf(s);
    ASSERT_EQ(s.Files().size(), 3u);
    // A rewrite and a removal from the card file; a card from the vdir.
    ChangeCardFile(s.dir, [](CardTable& cards, int& count) {
      cards(1).SetText(kHomePhone, "555-0111");
      count = 2;
    });
    test::WriteFile(s.vdir + "/eve.vcf", Vcard("e", "EVANS", "555-0505"));
    ASSERT_EQ(sync(), 0) << LogOf(s);
    EXPECT_EQ(s.CardFile(), (std::vector<std::string>{"ADAMS 555-0111 ", "BAKER 555-0202 ", "EVANS 555-0505 "}));
    EXPECT_NE(test::ReadFile(s.FileOf("ADAMS")).find("555-0111"), std::string::npos);
    EXPECT_EQ(s.FileOf("CLARK"), "");
    EXPECT_EQ(s.Files().size(), 3u);
    for (const std::string& name : Folder(s.vdir).Names())
      EXPECT_FALSE(IsTempName(name)) << "left in the vdir: " << name;
    struct stat after {};
    ASSERT_EQ(::stat(s.vdir.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the vdir is the same folder";
    EXPECT_EQ(after.st_dev, before.st_dev);
  }
}

// Folders that are no vdir are refused; a file that cannot be read is
// skipped, and its card is not taken for deleted.
TEST(SharedVdir, RefusalsAndUnreadableFiles) {
  struct Case {
    const char* what;
    std::function<std::string(Shared&)> vdir;
    const char* error;
  } cases[] = {
      {"the card folder", [](Shared& s) { return s.dir.path(); }, "is the card folder itself, not a vdir"},
      {"a folder with a card file",
       [](Shared& s) {
         ::mkdir(s.dir.File("other").c_str(), 0777);
         test::WriteFile(s.dir.File("other/DBASE-01.REC"), "");
         return s.dir.File("other");
       },
       "holds a card file (DBASE-01.REC), not a vdir"},
  };
  for (const Case& c : cases) {
    Shared s;
    Import(s, Vcard("a", "ADAMS", "555-0101"));
    const std::string before = s.dir.Read(kCardFileName);
    s.vdir = c.vdir(s);
    Result r = s.Sync();
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(s.dir.Read(kCardFileName), before) << c.what;
  }
  Shared s;
  Import(s, Vcard("a", "ADAMS", "555-0101") + Vcard("b", "BAKER", "555-0202"));
  ASSERT_EQ(s.Sync().status, 0);
  const std::string baker = s.FileOf("BAKER");
  ChangeCardFile(s.dir, [](CardTable& cards, int&) { cards(1).SetText(kHomePhone, "555-0111"); });
  // A file this program may not read (as root, made so by the test seam).
  SetFaultHook([&](SysOp op, const std::string& name) {
    return InjectedFault{
        op == SysOp::Open && name.find(baker.substr(baker.rfind('/') + 1)) != std::string::npos ? EACCES : 0};
  });
  Result r = s.Sync();
  SetFaultHook(nullptr);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("cannot be read"), std::string::npos) << r.err;
  EXPECT_EQ(s.CardFile(), (std::vector<std::string>{"ADAMS 555-0111 ", "BAKER 555-0202 "}));
  EXPECT_NE(test::ReadFile(s.FileOf("ADAMS")).find("555-0111"), std::string::npos);
  EXPECT_NE(s.Sync().out.find("nothing to do"), std::string::npos);
}

// On a full disk the report says what was done: nothing new, the failure,
// and exit status 1; the next sync, with room again, does it all.
TEST(SharedVdir, TheReportTellsWhatWasDoneNotWhatWasPlanned) {
  Shared s;
  Import(s, Vcard("a", "ADAMS", "555-0101") + Vcard("b", "BAKER", "555-0202"));
  SetFaultHook([](SysOp op, const std::string& name) {
    return InjectedFault{op == SysOp::Write && name.find(".orvan-sync~") != std::string::npos ? ENOSPC : 0};
  });
  Result r = s.Sync();
  SetFaultHook(nullptr);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find(" new\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("nothing done, 2 failed"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  EXPECT_TRUE(s.Files().empty());
  for (const std::string& name : Folder(s.vdir).Names()) ADD_FAILURE() << "left in the vdir: " << name;
  r = s.Sync();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("2 to the vdir (2 new"), std::string::npos) << r.out;
  EXPECT_EQ(s.Files().size(), 2u);
}

// orvan-cards merge A B, as vdirsyncer calls it: the base from the sync
// state by the UID, both files holding the merged card afterwards.
TEST(SharedVdir, MergeForVdirsyncer) {
  Shared s;
  Import(s, Vcard("a", "ADAMS", "555-0101"));
  ASSERT_EQ(s.Sync().status, 0);
  const std::string base = test::ReadFile(s.FileOf("ADAMS"));
  auto version = [&](const std::string& name, const std::string& from, const std::string& to) {
    std::string text = base;
    text.replace(text.find(from), from.size(), to);
    s.dir.Write(name, text);
    return s.dir.File(name);
  };
  auto merge = [&](const std::string& a, const std::string& b) {
    return Cards({"--dir", s.dir.path(), "merge", a, b});
  };

  // One field each: both kept.
  std::string a = version("a1", "555-0101", "555-0111");
  std::string b = version("b1", "END:VCARD", "NOTE:new note\r\nEMAIL:ann@example.org\r\nEND:VCARD");
  Result r = merge(a, b);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::ReadFile(a), test::ReadFile(b));
  for (const char* kept : {"555-0111", "NOTE:new note", "EMAIL:ann@example.org", "UID:a"})
    EXPECT_NE(test::ReadFile(a).find(kept), std::string::npos) << kept << " in\n" << test::ReadFile(a);

  // The same field on both: A's value, B's version kept in the vdir.
  a = version("a2", "555-0101", "555-0111");
  b = version("b2", "555-0101", "555-0122");
  const std::string b_bytes = test::ReadFile(b);
  r = merge(a, b);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(test::ReadFile(a), test::ReadFile(b));
  EXPECT_NE(test::ReadFile(a).find("555-0111"), std::string::npos);
  const size_t at = r.err.find("is kept as ");
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_EQ(test::ReadFile(r.err.substr(at + 11, r.err.find('\n', at) - at - 11)), b_bytes);
  EXPECT_EQ(s.Files().size(), 1u) << "the copy is no card file";

  // Two cards, or no card: nothing merged.
  s.dir.Write("other", Vcard("z", "ZED", "555-0909"));
  s.dir.Write("empty", "hello\n");
  for (const char* other : {"other", "empty"}) {
    const std::string before = test::ReadFile(a);
    r = merge(a, s.dir.File(other));
    EXPECT_EQ(r.status, 1) << other;
    EXPECT_NE(r.err.find("nothing merged"), std::string::npos) << r.err;
    EXPECT_EQ(test::ReadFile(a), before) << other;
  }
}

// The merge over a file of a megabyte goes through the file a bounded
// number of times: four times the lines take about four times as long (the
// best of three runs each, measured here in the same run), not sixteen.
TEST(SharedVdir, AMergeIsLinearInTheFilesLength) {
  const std::string fresh =
      "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:a\r\nN:ADAMS;Ann;;;\r\nFN:Ann "
      "ADAMS\r\nTEL;TYPE=home:555-0111\r\nEND:VCARD\r\n";
  auto file_of = [](size_t bytes) {
    std::string f =
        "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:a\r\nN:ADAMS;Ann;;;\r\nFN:Ann ADAMS\r\nTEL;TYPE=home:555-0101\r\n";
    for (int i = 0; f.size() < bytes; ++i) f += "X-EXTRA-" + std::to_string(i) + ":some value\r\n";
    return f + "END:VCARD\r\n";
  };
  auto best_of_three = [&](const std::string& old) {
    std::chrono::steady_clock::duration best = std::chrono::hours(1);
    for (int run = 0; run < 3; ++run) {
      const auto start = std::chrono::steady_clock::now();
      const std::string merged = MergeVcard(fresh, old);
      best = std::min(best, std::chrono::steady_clock::now() - start);
      EXPECT_NE(merged.find("555-0111"), std::string::npos);
      EXPECT_NE(merged.find("X-EXTRA-999:some value"), std::string::npos);
    }
    return std::chrono::duration<double>(best).count();
  };
  const double quarter = best_of_three(file_of(1 << 18)), whole = best_of_three(file_of(1 << 20));
  EXPECT_LT(whole, 8 * quarter) << whole << " s for a megabyte, " << quarter << " s for a quarter of it";
  EXPECT_LT(whole, 10.0) << "even unoptimized, under sanitizers, on a busy machine";
}

}  // namespace
}  // namespace orvan::verbs
