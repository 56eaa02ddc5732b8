// orvan-cards sync: each change on either side since the last sync carried
// to the other, conflicts kept, the card table's limit held, and a kill at
// any point of a sync leaving each file as before or after, with the next
// sync finishing the work.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "cards/card_file.h"
#include "cards/identity_file.h"
#include "cards/testing/card_fixtures.h"
#include "cards/testing/card_folder.h"
#include "files/files.h"
#include "tests/support/temp_dir.h"
#include "text/text_format.h"
#include "transfers/vdir.h"
#include "verbs/command.h"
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
using test::RecordsOf;
using test::TempDir;

// A card file and a vdir beside it.
struct Pair {
  TempDir dir;
  std::string vdir = dir.File("vd");

  Result Sync() { return Cards({"--dir", dir.path(), "sync", vdir}); }
  // The card file's cards as "LAST HOMEPHONE", in order.
  std::vector<std::string> CardFile() const {
    std::vector<std::string> out;
    for (const CardRecord& c : RecordsOf(dir.Read(kCardFileName)))
      out.push_back(std::string(TrimBlanks(c.Text(kLastName))) + " " + std::string(TrimBlanks(c.Text(kHomePhone))));
    return out;
  }
  // The vdir's cards the same way, in last name order, and their UIDs.
  std::vector<std::string> VdirCards(std::set<std::string>* uids = nullptr) const {
    std::vector<std::string> out;
    for (const VdirItem& item : ReadVdir(Folder(vdir)).items) {
      out.push_back(std::string(TrimBlanks(item.card.card.Text(kLastName))) + " " +
                    std::string(TrimBlanks(item.card.card.Text(kHomePhone))));
      if (uids) uids->insert(item.uid);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // The file of the card with this last name in the vdir.
  std::string FileOf(const std::string& last) const {
    for (const VdirItem& item : ReadVdir(Folder(vdir)).items)
      if (TrimBlanks(item.card.card.Text(kLastName)) == last) return vdir + "/" + item.file;
    return "";
  }
  std::vector<std::string> Names() const { return Folder(vdir).Names(); }
};

void Replace(std::string& s, const std::string& from, const std::string& to) {
  size_t at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in\n" << s;
  s.replace(at, from.size(), to);
}

void EditFile(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = test::ReadFile(path);
  Replace(text, from, to);
  test::WriteFile(path, text);
}

// Three cards synced once.
struct Synced : Pair {
  Synced() {
    dir.Write(kCardFileName, CardFileBytes({MakeCard({{kLastName, "ADAMS"}, {kHomePhone, "555-0101"}}),
                                            MakeCard({{kLastName, "BAKER"}, {kHomePhone, "555-0202"}}),
                                            MakeCard({{kLastName, "CLARK"}, {kHomePhone, "555-0303"}})}));
    Result r = Sync();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("3 to the vdir (3 new, 0 changed, 0 deleted)"), std::string::npos) << r.out;
  }
};

void SetPhone(const TempDir& dir, int slot, const char* phone) {
  ChangeCardFile(dir, [&](CardTable& cards, int&) { cards(slot).SetText(kHomePhone, phone); });
}

void DeleteSlot(const TempDir& dir, int slot) {
  ChangeCardFile(dir, [&](CardTable& cards, int& count) {
    for (int i = slot; i < count; ++i) std::swap(cards(i), cards(i + 1));
    --count;
  });
}

void AddCard(const TempDir& dir, const char* last) {
  ChangeCardFile(dir, [&](CardTable& cards, int& count) {
    ++count;
    cards(count) = MakeCard({{kLastName, last}});
    cards(count).SetRecNo(static_cast<int16_t>(count + 50));
  });
}

TEST(CardSync, EachChangeOnOneSideReachesTheOther) {
  struct Case {
    const char* what;
    std::function<void(Pair&)> change;
    std::vector<std::string> both;  // what each side holds afterwards
    const char* report;
  } cases[] = {
      {"an edit in the card file",
       [](Pair& p) { SetPhone(p.dir, 2, "555-0299"); },
       {"ADAMS 555-0101", "BAKER 555-0299", "CLARK 555-0303"},
       "changed in DBASE-01.REC"},
      {"an edit in the vdir",
       [](Pair& p) { EditFile(p.FileOf("BAKER"), "TEL;TYPE=home:555-0202", "TEL;TYPE=home:555-0298"); },
       {"ADAMS 555-0101", "BAKER 555-0298", "CLARK 555-0303"},
       "changes card 2 (BAKER): HomePhone: \"555-0202\" becomes \"555-0298\""},
      {"a deletion in the card file",
       [](Pair& p) { DeleteSlot(p.dir, 1); },
       {"BAKER 555-0202", "CLARK 555-0303"},
       "removed: the card was deleted in DBASE-01.REC"},
      {"a deletion in the vdir",
       [](Pair& p) { ::unlink(p.FileOf("CLARK").c_str()); },
       {"ADAMS 555-0101", "BAKER 555-0202"},
       "card 3 (CLARK) deleted there, deleted from DBASE-01.REC"},
      {"a card added in the card file",
       [](Pair& p) { AddCard(p.dir, "DAVIS"); },
       {"ADAMS 555-0101", "BAKER 555-0202", "CLARK 555-0303", "DAVIS "},
       "card 4 (DAVIS) new"},
      {"a card added in the vdir, without a UID",
       [](Pair& p) {
         test::WriteFile(p.vdir + "/evans.vcf", "BEGIN:VCARD\nVERSION:3.0\nN:EVANS;;;;\nFN:EVANS\nEND:VCARD\n");
       },
       {"ADAMS 555-0101", "BAKER 555-0202", "CLARK 555-0303", "EVANS "},
       "evans.vcf new, added as card 4 (EVANS)"},
  };
  for (const Case& c : cases) {
    Synced p;
    c.change(p);
    Result r = p.Sync();
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_NE(r.out.find(c.report), std::string::npos) << c.what << ":\n" << r.out;
    std::vector<std::string> cards = p.CardFile();
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(cards, c.both) << c.what;
    std::set<std::string> uids;
    EXPECT_EQ(p.VdirCards(&uids), c.both) << c.what;
    EXPECT_EQ(uids.size(), c.both.size()) << c.what << ": one UID per card";
    EXPECT_EQ(uids.count(""), 0u) << c.what;
    // A second sync finds nothing to do, and writes nothing.
    const std::string card_file = p.dir.Read(kCardFileName), side = p.dir.Read(kIdentityFileName),
                      state = p.dir.Read("DBASE-01.SYN");
    const std::vector<std::string> names = p.Names();
    r = p.Sync();
    EXPECT_NE(r.out.find("nothing to do"), std::string::npos) << c.what << ":\n" << r.out << r.err;
    EXPECT_EQ(p.dir.Read(kCardFileName), card_file) << c.what;
    EXPECT_EQ(p.dir.Read(kIdentityFileName), side) << c.what;
    EXPECT_EQ(p.dir.Read("DBASE-01.SYN"), state) << c.what;
    EXPECT_EQ(p.Names(), names) << c.what;
  }
}

TEST(CardSync, AChangeOnBothSidesKeepsTheCardFilesVersionAndTheOtherBesideIt) {
  Synced p;
  SetPhone(p.dir, 1, "555-0111");
  const std::string file = p.FileOf("ADAMS");
  EditFile(file, "TEL;TYPE=home:555-0101", "TEL;TYPE=home:555-0122");
  EditFile(file, "END:VCARD", "EMAIL:adams@example.org\r\nEND:VCARD");
  Result r = p.Sync();
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t at = r.out.find("the vdir's is kept as ");
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string copy = r.out.substr(at + 22, r.out.find('\n', at) - at - 22);
  EXPECT_NE(test::ReadFile(copy).find("555-0122"), std::string::npos) << "the vdir's version, as it was";
  EXPECT_FALSE(IsCardFileName(copy.substr(copy.rfind('/') + 1))) << "no address book takes the copy for a card";
  EXPECT_EQ(p.CardFile()[0], "ADAMS 555-0111");
  const std::string now = test::ReadFile(file);
  EXPECT_NE(now.find("TEL;TYPE=home:555-0111"), std::string::npos) << now;
  EXPECT_NE(now.find("EMAIL:adams@example.org"), std::string::npos) << "what the card has no place for stays";
  EXPECT_NE(p.Sync().out.find("nothing to do"), std::string::npos);

  // Changed here, deleted there: written there again. Deleted here, changed
  // there: the vdir's version kept beside.
  SetPhone(p.dir, 2, "555-0212");
  ::unlink(p.FileOf("BAKER").c_str());
  EditFile(p.FileOf("CLARK"), "555-0303", "555-0313");
  DeleteSlot(p.dir, 3);
  r = p.Sync();
  EXPECT_NE(r.out.find("card 2 (BAKER) changed in DBASE-01.REC and deleted in the vdir; written there again"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("its card deleted in DBASE-01.REC; removed, the vdir's version is kept as"), std::string::npos)
      << r.out;
  EXPECT_EQ(p.CardFile(), (std::vector<std::string>{"ADAMS 555-0111", "BAKER 555-0212"}));
  EXPECT_EQ(p.VdirCards(), p.CardFile());
}

// The side file lost: the cards get new UIDs, and the sync finds each in
// the vdir by its contents and gives it back its UID there, so that the
// files (with what the card has no place for) stay as they are.
TEST(CardSync, CardsThatLostTheirIdentityTakeItBackFromTheVdir) {
  Synced p;
  EditFile(p.FileOf("BAKER"), "END:VCARD", "EMAIL:baker@example.org\r\nEND:VCARD");
  ASSERT_EQ(p.Sync().status, 0);
  const std::vector<std::string> names = p.Names();
  const std::string baker = test::ReadFile(p.FileOf("BAKER"));
  ::unlink(p.dir.File(kIdentityFileName).c_str());
  SetPhone(p.dir, 3, "555-0333");  // CLARK changed meanwhile: found by no contents
  Result r = p.Sync();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("card 1 (ADAMS) is the card of"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("card 2 (BAKER) is the card of"), std::string::npos) << r.err;
  EXPECT_EQ(test::ReadFile(p.FileOf("BAKER")), baker) << "the file as it was, e-mail address and all";
  std::set<std::string> uids;
  EXPECT_EQ(p.VdirCards(&uids), (std::vector<std::string>{"ADAMS 555-0101", "BAKER 555-0202", "CLARK 555-0333"}));
  EXPECT_EQ(uids.size(), 3u) << "no card twice";
  EXPECT_NE(p.Sync().out.find("nothing to do"), std::string::npos);

  // A file whose UID cannot be kept (a control code in it) is a file
  // without a UID: added once, with a new one.
  test::WriteFile(p.vdir + "/odd.vcf",
                  "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:a\x01b\r\nN:ODD;;;;\r\nFN:ODD\r\nEND:VCARD\r\n");
  r = p.Sync();
  EXPECT_NE(r.out.find("1 from it (1 new"), std::string::npos) << r.out;
  EXPECT_EQ(p.CardFile().size(), 4u);
  EXPECT_NE(p.Sync().out.find("nothing to do"), std::string::npos);
}

// The old way round: the vdir's files imported without their UIDs, then a
// first sync. Each card is found in its file; none is doubled.
TEST(CardSync, AFirstSyncFindsCardsImportedFromTheVdirBefore) {
  Pair p;
  ASSERT_EQ(::mkdir(p.vdir.c_str(), 0755), 0);
  test::WriteFile(p.vdir + "/x1.vcf",
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:x1\r\nN:XAVIER;;;;\r\nFN:XAVIER\r\nEND:VCARD\r\n");
  test::WriteFile(p.vdir + "/x2.vcf",
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:x2\r\nN:YATES;;;;\r\nFN:YATES\r\nEND:VCARD\r\n");
  p.dir.Write("all.vcf",
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:XAVIER;;;;\r\nFN:XAVIER\r\nEND:VCARD\r\n"
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:YATES;;;;\r\nFN:YATES\r\nEND:VCARD\r\n");
  ASSERT_EQ(Cards({"--dir", p.dir.path(), "import", p.dir.File("all.vcf")}).status, 0);
  Result r = p.Sync();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("0 to the vdir (0 new, 0 changed, 0 deleted), 0 from it (0 new, 0 changed, 0 deleted), "
                       "0 conflicts, 2 paired"),
            std::string::npos)
      << r.out << r.err;
  EXPECT_NE(p.Sync().out.find("nothing to do"), std::string::npos);
  EXPECT_EQ(p.CardFile(), (std::vector<std::string>{"XAVIER ", "YATES "}));
  EXPECT_EQ(p.Names(), (std::vector<std::string>{"x1.vcf", "x2.vcf"}));
  EXPECT_EQ(test::IdentitiesByLastName(p.dir).at("YATES").uid, "x2");
}

TEST(CardSync, AdditionsPastTheCardTablesLimitStayInTheVdir) {
  Pair p;
  ASSERT_EQ(::mkdir(p.vdir.c_str(), 0755), 0);
  for (int i = 0; i < 130; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "c%03d", i);
    test::WriteFile(p.vdir + "/" + name + ".vcf", std::string("BEGIN:VCARD\r\nVERSION:4.0\r\nUID:") + name +
                                                      "\r\nFN:" + name + "\r\nN:" + name + ";;;;\r\nEND:VCARD\r\n");
  }
  Result r = p.Sync();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(p.CardFile().size(), 126u);
  EXPECT_NE(r.out.find("126 from it (126 new"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("vd/c129.vcf: not added: DBASE-01.REC holds 126 cards"), std::string::npos) << r.err;
  EXPECT_EQ(p.Names().size(), 130u) << "the four left in the vdir as they were";
  r = p.Sync();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("nothing to do, 4 not added (no room)"), std::string::npos) << r.out;

  // Room made in the card file: the next sync takes them.
  ChangeCardFile(p.dir, [](CardTable&, int& count) { count -= 10; });
  r = p.Sync();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(p.CardFile().size(), 120u);
  EXPECT_EQ(p.Names().size(), 120u);
}

TEST(CardSync, RefusedWhileTheProgramHoldsTheCardFile) {
  Synced p;
  SetPhone(p.dir, 1, "555-0999");
  Folder folder(p.dir.path());
  orvan::CardFile running(folder);
  running.OpenCardFile();
  Result r = p.Sync();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("in use by another program (is orvan running in this folder?); nothing synced"),
            std::string::npos)
      << r.err;
}

// Everything a sync leaves: the card file, its two side files, the vdir.
struct Snapshot {
  std::string cards, ids, state;
  std::map<std::string, std::string> vdir;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot Take(const Pair& p) {
  Snapshot s;
  s.cards = p.dir.Read(kCardFileName);
  s.ids = p.dir.Exists(kIdentityFileName) ? p.dir.Read(kIdentityFileName) : "";
  s.state = p.dir.Exists("DBASE-01.SYN") ? p.dir.Read("DBASE-01.SYN") : "";
  // The same for the same run in another folder.
  for (size_t at; (at = s.state.find(p.dir.path())) != std::string::npos;)
    s.state.replace(at, p.dir.path().size(), "@");
  Folder f(p.vdir);
  for (const std::string& n : f.Names()) s.vdir[n] = f.ReadText(n, 1 << 20);
  return s;
}

// Changes on both sides of every kind at once.
void ChangeBothSides(Synced& p) {
  SetPhone(p.dir, 1, "555-0111");                       // out, and a conflict:
  EditFile(p.FileOf("ADAMS"), "555-0101", "555-0199");  // the vdir's value is kept aside
  EditFile(p.FileOf("BAKER"), "555-0202", "555-0222");  // in
  ::unlink(p.FileOf("CLARK").c_str());                  // deleted there
  AddCard(p.dir, "DAVIS");                              // new here
  test::WriteFile(p.vdir + "/e.vcf", "BEGIN:VCARD\nVERSION:4.0\nUID:e\nN:EVANS;;;;\nFN:EVANS\nEND:VCARD\n");
  test::WriteFile(p.vdir + "/f.vcf", "BEGIN:VCARD\nVERSION:4.0\nN:FORD;;;;\nFN:FORD\nEND:VCARD\n");  // no UID
}

// UIDs and times the same in every run.
void SameUidsAndTimes() {
  SetUidSource([n = 0]() mutable { return "urn:x-test:" + std::to_string(++n); });
  SetRevClock([] { return std::time_t{1700000000}; });
}

// The same on a file system without RENAME_EXCHANGE and RENAME_NOREPLACE,
// where a rewrite moves the old file aside first (the test seam fails the
// flags as such a file system does).
TEST(CardSync, AKillAtAnyPointLosesNoCardAndTheNextSyncFinishesTheWork) {
  for (const bool without_flags : {false, true}) {
    SCOPED_TRACE(without_flags ? "without RENAME_EXCHANGE" : "with RENAME_EXCHANGE");
    auto flags = [without_flags](SysOp op) {
      return InjectedFault{op == SysOp::Exchange && without_flags ? EINVAL : 0};
    };
    const std::vector<std::string> done = {"ADAMS 555-0111", "BAKER 555-0222", "DAVIS ", "EVANS ", "FORD "};
    // The run unkilled, counting its file operations.
    long ops = 0;
    Snapshot before, after;
    {
      SameUidsAndTimes();
      Synced p;
      ChangeBothSides(p);
      before = Take(p);
      SetFaultHook([&](SysOp op, const std::string&) {
        if (op == SysOp::Exchange) return flags(op);
        ++ops;
        return InjectedFault{};
      });
      Result r = p.Sync();
      SetFaultHook(nullptr);
      ASSERT_EQ(r.status, 0) << r.err;
      after = Take(p);
      std::vector<std::string> cards = p.CardFile();
      std::sort(cards.begin(), cards.end());
      ASSERT_EQ(cards, done);
    }
    ASSERT_GT(ops, 20);
    int killed = 0;
    for (long kill_at = 1; kill_at <= ops; ++kill_at) {
      SameUidsAndTimes();
      Synced p;
      ChangeBothSides(p);
      ASSERT_EQ(Take(p), before);
      const pid_t pid = ::fork();
      if (pid == 0) {
        long n = 0;
        SetFaultHook([&](SysOp op, const std::string&) {
          if (op == SysOp::Exchange) return flags(op);
          if (++n == kill_at) ::raise(SIGKILL);
          return InjectedFault{};
        });
        p.Sync();
        ::_exit(0);
      }
      int ws = 0;
      ::waitpid(pid, &ws, 0);
      killed += WIFSIGNALED(ws);
      const Snapshot now = Take(p);
      EXPECT_TRUE(now.cards == before.cards || now.cards == after.cards) << "card file, killed at " << kill_at;
      EXPECT_TRUE(now.ids == before.ids || now.ids == after.ids) << "identities, killed at " << kill_at;
      // The vdir changes file by file: every file is an old or a new one
      // whole, and each version of the vdir's side is still there.
      bool conflict_kept = false, edit_kept = now.cards.find("555-0222") != std::string::npos;
      for (const auto& [name, bytes] : now.vdir) {
        if (name.front() == '.') continue;  // a temporary file of the killed sync
        auto b = before.vdir.find(name), a = after.vdir.find(name);
        EXPECT_TRUE((b != before.vdir.end() && b->second == bytes) || (a != after.vdir.end() && a->second == bytes))
            << name << ", killed at " << kill_at;
        conflict_kept = conflict_kept || bytes.find("555-0199") != std::string::npos;
        edit_kept = edit_kept || bytes.find("555-0222") != std::string::npos;
      }
      EXPECT_TRUE(conflict_kept) << "the vdir's side of the conflict, killed at " << kill_at;
      EXPECT_TRUE(edit_kept) << "the vdir's edit, killed at " << kill_at;
      // The next sync finishes: every card on both sides once.
      SetFaultHook([&](SysOp op, const std::string&) { return flags(op); });
      Result r = p.Sync();
      SetFaultHook(nullptr);
      EXPECT_EQ(r.status, 0) << r.err;
      std::vector<std::string> cards = p.CardFile();
      std::sort(cards.begin(), cards.end());
      EXPECT_EQ(cards, done) << "killed at " << kill_at;
      std::set<std::string> uids;
      EXPECT_EQ(p.VdirCards(&uids), done) << "killed at " << kill_at;
      EXPECT_EQ(uids.size(), done.size()) << "killed at " << kill_at;
      EXPECT_NE(p.Sync().out.find("nothing to do"), std::string::npos) << "killed at " << kill_at;
      for (const std::string& name : p.Names()) EXPECT_NE(name.front(), '.') << name << ", killed at " << kill_at;
      bool copy = false;
      for (const auto& [name, bytes] : Take(p).vdir) copy = copy || bytes.find("555-0199") != std::string::npos;
      EXPECT_TRUE(copy) << "the conflict copy after the next sync, killed at " << kill_at;
    }
    EXPECT_GT(killed, 20);
  }
  SetUidSource(nullptr);
  SetRevClock(nullptr);
}

}  // namespace
}  // namespace orvan::verbs
