#include "terminal/terminal_console.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <term.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "text/cp437.h"
#include "terminal/terminal_keys.h"
#include "terminal/terminal_restore.h"

namespace orvan {

namespace {

// The text-mode colour numbers 0-7 (black, blue, green, cyan, red, magenta,
// brown, white) as curses colours.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// A cursor shape that starts in the lower half of the cell is an underline.
bool IsBlock(const CursorState& c) { return c.first_line < 4; }

void WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string Capability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

void UseUtf8Locale() {
  if (std::setlocale(LC_ALL, "") == nullptr) std::setlocale(LC_ALL, "C");
  // In a locale without UTF-8 ncurses draws every non-ASCII cell blank.
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

std::string TermName() {
  const char* t = std::getenv("TERM");
  return t != nullptr ? t : "";
}

}  // namespace

TerminalConsole::TerminalConsole()
    : speaker_(SpeakerKindFor(std::getenv("ORVAN_SOUND"), std::getenv("TERM")), WriteOut,
               [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }) {}

std::unique_ptr<TerminalConsole> TerminalConsole::Open() {
  std::unique_ptr<TerminalConsole> con(new TerminalConsole());
  terminal::TakeOver();
  UseUtf8Locale();
  // The user's ESCDELAY stands; otherwise a lone ESC takes 25 ms, not 1 s.
  const bool user_escdelay = std::getenv("ESCDELAY") != nullptr;
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    terminal::GiveBack();
    throw std::runtime_error("cannot drive this terminal (TERM=" + TermName() + ")");
  }
  if (!user_escdelay) set_escdelay(25);
  // Raw mode: Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z and Ctrl-\ arrive as keys.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  terminal::DefineMissingKeys();
  terminal::WatchResize();

  con->linux_console_ = TermName() == "linux";
  if (has_colors() && start_color() == OK) {
    con->colours16_ = COLORS >= 16 && COLOR_PAIRS >= 128;
    const int pairs = con->colours16_ ? 128 : 64;
    if (COLOR_PAIRS >= pairs) {
      con->use_pairs_ = true;
      // Pair number = foreground * 8 + background; pair 0 is black on black.
      assume_default_colors(COLOR_BLACK, COLOR_BLACK);
      for (int p = 1; p < pairs; ++p) {
        const int fg = p / 8, bg = p % 8;
        const short cfg = static_cast<short>(kCursesColour[fg & 7] + (fg >= 8 ? 8 : 0));
        init_pair(static_cast<short>(p), cfg, kCursesColour[static_cast<size_t>(bg)]);
      }
    }
  }
  const std::string screen_modes =
      Capability("sgr0") + Capability("cnorm") + Capability("rmkx") + Capability("rmcup");
  // ESC [ 0 SP q gives the terminal its configured cursor; Se often means a block.
  const std::string extra = (con->linux_console_ ? "" : "\033[0 q") + con->speaker_.RestoreSequence();
  terminal::SetRestoreStrings(screen_modes, extra);
  return con;
}

TerminalConsole::~TerminalConsole() { terminal::GiveBack(); }

void TerminalConsole::ThrowIfSignalled() {
  if (int sig = terminal::PendingSignal()) throw TerminationRequest{sig};
}

bool TerminalConsole::ReadPending() {
  wtimeout(stdscr, 0);
  wint_t ch = 0;
  const int r = wget_wch(stdscr, &ch);
  if (r == ERR) {
    // ncurses already waited the ESC delay: an ESC with nothing after it
    // is a lone ESC.
    if (!decoder_.HoldsEsc()) return false;
    decoder_.EndOfBurst();
    return true;
  }
  if (r == KEY_CODE_YES) {
    if (ch == KEY_RESIZE) {
      full_repaint_ = true;
    } else {
      decoder_.Feed(TermInput::Named(terminal::NamedKeyFor(static_cast<int>(ch))));
    }
    return true;
  }
  decoder_.Feed(TermInput::Char(static_cast<char32_t>(ch)));
  return true;
}

void TerminalConsole::Block() {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal::WakeFd(), POLLIN, 0}};
  const int n = ::poll(fds, terminal::WakeFd() >= 0 ? 2 : 1, -1);
  terminal::ClearWake();
  if (n > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !ReadPending()) {
    // The terminal went away and nothing is left to read: waiting on would
    // spin, and nobody is left to press a key.
    throw TerminationRequest{SIGHUP};
  }
}

Key TerminalConsole::WaitKey() {
  for (;;) {
    if (auto k = decoder_.Next()) return *k;
    ThrowIfSignalled();
    if (ReadPending()) continue;
    Present();
    Block();
  }
}

void TerminalConsole::PlayTones(std::span<const Tone> tones) {
  Present();
  speaker_.PlayTones(tones);
}

void TerminalConsole::Beep() {
  Present();
  speaker_.Beep();
}

void TerminalConsole::ShowSizeNotice() {
  if (notice_shown_ && !full_repaint_) return;
  full_repaint_ = false;
  notice_shown_ = true;
  shown_cursor_.reset();
  attrset(A_NORMAL);
  erase();
  const std::string size = "This one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".";
  mvaddstr(0, 0, "ORVAN needs a terminal of 80 x 25 or more.");
  mvaddstr(1, 0, size.c_str());
  curs_set(0);
  refresh();
}

void TerminalConsole::Present() {
  if (LINES < kRows || COLS < kCols) {
    ShowSizeNotice();
    return;
  }
  if (notice_shown_ || full_repaint_) {
    notice_shown_ = full_repaint_ = false;
    erase();
    clearok(curscr, TRUE);
    shown_version_.reset();
    shown_cursor_.reset();
  }
  if (shown_version_ != screen_.Version()) {
    std::array<cchar_t, kCols> row{};
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kCols; ++c) {
        const Cell& cell = screen_.At(r, c);
        const int fg = cell.colour.fg & 15, bg = cell.colour.bg & 7;
        attr_t attr = cell.colour.fg >= 16 ? A_BLINK : A_NORMAL;
        int pair = 0;
        if (use_pairs_) {
          pair = (colours16_ ? fg : fg & 7) * 8 + bg;
          if (fg >= 8 && !colours16_) attr |= A_BOLD;
        } else {
          if (fg >= 8) attr |= A_BOLD;
          if (bg != 0) attr |= A_REVERSE;
        }
        const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
        setcchar(&row[static_cast<size_t>(c - 1)], text, attr, static_cast<short>(pair), nullptr);
      }
      mvadd_wchnstr(r - 1, 0, row.data(), kCols);
    }
    shown_version_ = screen_.Version();
  }
  PresentCursor();
}

void TerminalConsole::PresentCursor() {
  const CursorState c = screen_.Cursor();
  const bool was_visible = shown_cursor_ && shown_cursor_->visible;
  move(c.row - 1, c.col - 1);
  if (linux_console_) {
    // The Linux console has no cursor-style sequence; its cursor modes are a
    // block (2) and an underline (1).
    curs_set(c.visible ? (IsBlock(c) ? 2 : 1) : 0);
  } else {
    curs_set(c.visible ? 1 : 0);
  }
  refresh();
  if (!linux_console_ && c.visible) {
    // Steady block 2, steady underline 4. Sent after curs_set, whose cnorm
    // may reset the cursor's blinking.
    const int style = IsBlock(c) ? 2 : 4;
    if (style != shown_style_ || !was_visible) {
      WriteOut("\033[" + std::to_string(style) + " q");
      shown_style_ = style;
    }
  }
  shown_cursor_ = c;
}

}  // namespace orvan
