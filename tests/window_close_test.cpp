// The program in a real terminal ended from outside while a command is
// open: a hang-up, a SIGTERM, or the tmux pane closed under it, inside the
// card editor, the print menu, the sort, and the telephone screens. Each
// time the card file keeps the deletion and the sort made before, the card
// being edited as it was, and FILE-NUM.DAT the number of cards it holds.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/tmux_session.h"

namespace orvan::test {
namespace {

// Blocks until process `pid` (not a child of this one) has ended, at most
// `limit`; true once it has.
bool WaitForEnd(pid_t pid, std::chrono::milliseconds limit) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;  // gone already
  pollfd p{fd, POLLIN, 0};
  const int ready = ::poll(&p, 1, static_cast<int>(limit.count()));
  ::close(fd);
  return ready == 1;
}

std::vector<std::string> LastNames(const std::string& file) {
  std::vector<std::string> names;
  for (const CardRecord& c : RecordsOf(file)) {
    std::string n(c.Text(kLastName));
    names.push_back(n.substr(0, n.find(' ')));
  }
  return names;
}

enum class End { kHangUp, kTerminate, kPaneClosed };

TEST(WindowClose, InsideACommandTheCardsAreSavedAsAtTheCardScreen) {
  ASSERT_TRUE(RunTool({"tmux", "-V"})) << "tmux is not installed (scripts/install-packages.sh --tests)";
  struct Screen {
    const char* name;
    std::vector<std::string> keys;  // tmux key names, or text after "=" typed as it is
    const char* shows;
  } screens[] = {
      {"the card editor", {"E", "Tab", "Tab", "=ZULU"}, "EDITING A CARD"},
      {"the card editor of a new card", {"A", "Tab", "Tab", "=YANKEE"}, "ADD A NEW CARD"},
      {"the print menu", {"P"}, "PRINT INFO"},
      {"the sort", {"S", "Tab"}, "SORT A FIELD"},
      {"the telephone screen", {"T"}, "TELEPHONE"},
      {"the modem set-up", {"T", "S"}, "PLEASE ENTER THE FOLLOWING INFORMATION"},
  };
  const struct {
    End end;
    const char* name;
  } ends[] = {{End::kHangUp, "SIGHUP"}, {End::kTerminate, "SIGTERM"}, {End::kPaneClosed, "the pane closed"}};
  std::vector<CardRecord> cards;
  for (const char* name : {"CHARLIE", "ALPHA", "DELTA", "BRAVO"}) cards.push_back(MakeCard({{kLastName, name}}));
  for (const Screen& screen : screens) {
    for (const auto& end : ends) {
      SCOPED_TRACE(std::string(screen.name) + ", " + end.name);
      TempDir dir;
      dir.Write("DBASE-01.REC", CardFileBytes(cards));
      TmuxSession tmux("orvan-window-close", dir.path(), ORVAN_BINARY);
      ASSERT_TRUE(tmux.started());
      const pid_t pid = tmux.PanePid();
      ASSERT_GT(pid, 0);
      tmux.Keys(" S ");
      ASSERT_TRUE(tmux.WaitFor("SELECT A CARD")) << tmux.Text();
      tmux.Keys("DY");  // CHARLIE goes
      ASSERT_TRUE(tmux.WaitFor("HAS JUST BEEN DELETED")) << tmux.Text();
      for (const char* key : {"S", "Tab", "Tab", "Enter", "Down"}) tmux.Key(key);  // by last name; the second card
      ASSERT_TRUE(tmux.WaitFor("BRAVO")) << tmux.Text();
      for (const std::string& key : screen.keys) {
        if (key[0] == '=')
          tmux.Keys(key.substr(1));
        else
          tmux.Key(key);
      }
      ASSERT_TRUE(tmux.WaitFor(screen.shows)) << tmux.Text();
      if (end.end == End::kPaneClosed)
        tmux.Quietly({"kill-pane", "-t", "orvan"});
      else
        ::kill(pid, end.end == End::kHangUp ? SIGHUP : SIGTERM);
      ASSERT_TRUE(WaitForEnd(pid, std::chrono::seconds(20)));
      EXPECT_EQ(LastNames(dir.Read("DBASE-01.REC")), (std::vector<std::string>{"ALPHA", "BRAVO", "DELTA"}));
      EXPECT_EQ(dir.Read("FILE-NUM.DAT"), " 3 \r\n");
      EXPECT_FALSE(dir.Exists("R-Z-FILE.TMP"));
    }
  }
}

}  // namespace
}  // namespace orvan::test
