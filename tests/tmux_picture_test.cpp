// The program in a real terminal: a private tmux server at 80 x 25. What
// tmux shows of the splash, the shareware notice and the print menu
// (capture-pane with its attributes, and the cursor) is compared cell by
// cell, colours included, with the screen value of a headless run given the
// same keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "print/testing/print_cards.h"
#include "terminal/testing/terminal_picture.h"
#include "tests/support/harness.h"
#include "tests/support/tmux_session.h"

namespace orvan::test {
namespace {

// The picture test's window: the session, and its cells and cursor.
class Tmux : public TmuxSession {
 public:
  explicit Tmux(const std::string& folder) : TmuxSession("orvan-picture", folder, ORVAN_BINARY) {}

  // The window's cells with their attributes, as an emulator fed with them
  // shows them: each row written from its first column, the attributes
  // carried from row to row as capture-pane gives them.
  VtScreen Cells() const {
    VtScreen vt(kRows, kCols);
    const std::string all = T({"capture-pane", "-p", "-e", "-N", "-t", "orvan"}).value_or("");
    size_t at = 0;
    for (int r = 1; r <= kRows && at < all.size(); ++r) {
      const size_t end = std::min(all.find('\n', at), all.size());
      vt.Feed("\033[" + std::to_string(r) + ";1H" + all.substr(at, end - at));
      at = end + 1;
    }
    return vt;
  }
  // "visible row column" of the cursor, 1-based.
  std::string Cursor() const {
    return T({"display", "-p", "-t", "orvan", "#{cursor_flag} #{e|+:#{cursor_y},1} #{e|+:#{cursor_x},1}"}).value_or("");
  }
};

// The screen value of a headless run at the wait after these keys.
Screen HeadlessScreen(const std::string& keys) {
  Session s({JohnSmith()});
  s.con.AddText(keys);
  EXPECT_EQ(s.Run(), std::nullopt);
  return s.screen();
}

TEST(TmuxPicture, SplashNoticeAndPrintMenuShowAsTheScreenValue) {
  ASSERT_TRUE(RunTool({"tmux", "-V"})) << "tmux is not installed (scripts/install-packages.sh --tests)";
  const auto caps = CapsFor({"tmux-256color", "tmux-256color", 16, false});
  ASSERT_TRUE(caps) << "no terminfo entry tmux-256color";
  TempDir dir;
  dir.Write("DBASE-01.REC", CardFileBytes({JohnSmith()}));
  Tmux tmux(dir.path());
  ASSERT_TRUE(tmux.started());
  struct Stop {
    const char* name;
    std::string keys;  // from the start
    std::string send;  // to tmux, after the last stop
    std::string shows;
  };
  const Stop stops[] = {
      {"splash", "", "", "V U D I D O R A"},
      {"notice", " S", " S", "(SPACE BAR)"},
      {"print menu", " S P", " P", "PRINT INFO"},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.name);
    tmux.Keys(stop.send);
    ASSERT_TRUE(tmux.WaitFor(stop.shows)) << tmux.Text();
    const Screen want = HeadlessScreen(stop.keys);
    EXPECT_EQ(CellsMismatch(want, tmux.Cells(), *caps), "");
    const CursorState c = want.Cursor();
    if (c.visible) {
      EXPECT_EQ(tmux.Cursor(), "1 " + std::to_string(c.row) + " " + std::to_string(c.col) + "\n");
    } else {
      EXPECT_EQ(tmux.Cursor().substr(0, 1), "0") << "the cursor should be hidden";
    }
  }
}

}  // namespace
}  // namespace orvan::test
