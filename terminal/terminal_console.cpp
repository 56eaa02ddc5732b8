#include "terminal/terminal_console.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "terminal/describe_terminal.h"
#include "terminal/padding.h"
#include "terminal/terminal_keys.h"
#include "terminal/terminal_restore.h"
#include "text/show_controls.h"

namespace orvan {

namespace {

void WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

std::string Capability(const TerminalDescription& d, StringCap cap) {
  const char* s = d.String(cap);
  return s != nullptr ? s : "";
}

std::string TermName() {
  const char* t = std::getenv("TERM");
  return t != nullptr ? t : "";
}

// The most of $TERM a refusal shows: a terminal's name is far shorter.
constexpr size_t kLongestTermShown = 64;

}  // namespace

namespace {

// Whether a cursor address moves the cursor: with its delays dropped it
// gives some text for each corner of the screen, and not the same for all.
// (A small terminal's may give the same for two corners it does not have.)
bool Addresses(const char* cup) {
  const PaddedParamString move(cup, Padding());
  const std::string home = move(0, 0);
  bool moves = false;
  for (const auto& [r, c] : {std::pair{0, kCols - 1}, {kRows - 1, 0}, {kRows - 1, kCols - 1}}) {
    const std::string corner = move(r, c);
    if (corner.empty()) return false;
    moves = moves || corner != home;
  }
  return !home.empty() && moves;
}

}  // namespace

TerminalCaps CapsFromTerminfo(const TerminalDescription& d, int line_speed) {
  const Padding pad(d, line_speed);
  TerminalCaps caps;
  if (const char* cup = d.String(StringCap::kCursorAddress); cup != nullptr && Addresses(cup)) {
    caps.move = PaddedParamString(cup, pad);
  }
  auto by_n = [&d, &pad](StringCap cap) -> std::function<std::string(int)> {
    const char* s = d.String(cap);
    if (s == nullptr) return {};
    return PaddedParamString(s, pad);
  };
  caps.right = by_n(StringCap::kParmRightCursor);
  caps.left = by_n(StringCap::kParmLeftCursor);
  caps.up = by_n(StringCap::kParmUpCursor);
  caps.down = by_n(StringCap::kParmDownCursor);
  // The strings the writer sends without parameters.
  static constexpr std::pair<std::string TerminalCaps::*, StringCap> kPlain[] = {
      {&TerminalCaps::right1, StringCap::kCursorRight},
      {&TerminalCaps::left1, StringCap::kCursorLeft},
      {&TerminalCaps::line_start, StringCap::kCarriageReturn},
      {&TerminalCaps::clear, StringCap::kClearScreen},
      {&TerminalCaps::sgr0, StringCap::kExitAttributeMode},
      {&TerminalCaps::bold, StringCap::kEnterBoldMode},
      {&TerminalCaps::blink, StringCap::kEnterBlinkMode},
      {&TerminalCaps::reverse, StringCap::kEnterReverseMode},
      {&TerminalCaps::default_colours, StringCap::kOrigPair},
      {&TerminalCaps::hide_cursor, StringCap::kCursorInvisible},
      {&TerminalCaps::show_cursor, StringCap::kCursorNormal},
      {&TerminalCaps::block_cursor, StringCap::kCursorVisible},
      {&TerminalCaps::margins_off, StringCap::kExitAmMode},
      {&TerminalCaps::margins_on, StringCap::kEnterAmMode},
  };
  for (const auto& [member, cap] : kPlain) caps.*member = pad.Apply(Capability(d, cap));
  caps.linux_console = TermName() == "linux";
  const char* setaf = d.String(StringCap::kSetAForeground);
  const char* setab = d.String(StringCap::kSetABackground);
  const int colours = d.Number(NumberCap::kMaxColors), pairs = d.Number(NumberCap::kMaxPairs);
  if (setaf != nullptr && setab != nullptr && colours >= 8) {
    caps.colours16 = colours >= 16 && pairs >= 128;
    caps.use_pairs = pairs >= (caps.colours16 ? 128 : 64);
    // The sixteen colours' strings, made once each.
    auto cached = [&pad](const char* format) {
      return [f = PaddedParamString(format, pad), cache = std::make_shared<std::array<std::string, 16>>()](int c) {
        if (c < 0 || c >= 16) return f(c);
        std::string& s = (*cache)[static_cast<size_t>(c)];
        if (s.empty()) s = f(c);
        return s;
      };
    };
    caps.fg = cached(setaf);
    caps.bg = cached(setab);
  }
  caps.back_colour_erase = d.Flag(FlagCap::kBackColorErase);
  caps.last_cell_scrolls = d.Flag(FlagCap::kAutoRightMargin) && !d.Flag(FlagCap::kEatNewlineGlitch);
  return caps;
}

TerminalModes ModesFromTerminfo(const TerminalDescription& d, int line_speed, int rows) {
  const Padding pad(d, line_speed);
  auto cap = [&](StringCap c) { return pad.Apply(Capability(d, c)); };
  TerminalModes modes;
  // The alternate screen, the keypad sending its keys (the sequences
  // terminfo names), and pastes marked as pastes where the terminal can.
  modes.enter = cap(StringCap::kEnterCaMode) + cap(StringCap::kKeypadXmit) + cap(StringCap::kBracketedPasteOn);
  if (const char* cup = d.String(StringCap::kCursorAddress)) {
    modes.leave = PaddedParamString(cup, pad)(rows - 1, 0);
  }
  modes.leave += cap(StringCap::kExitAttributeMode) + cap(StringCap::kCursorNormal) + cap(StringCap::kKeypadLocal) +
                 cap(StringCap::kBracketedPasteOff) + cap(StringCap::kExitCaMode);
  // ESC [ 0 SP q gives the terminal its configured cursor.
  if (TermName() != "linux") modes.leave += "\033[0 q";
  return modes;
}

namespace {

// Raw mode: Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z and Ctrl-\ arrive as keys, Enter
// as 13, every byte as it is typed.
void EnterRawMode() {
  termios t{};
  if (::tcgetattr(STDIN_FILENO, &t) != 0) return;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR | ISTRIP);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &t);  // nothing written yet: no drain
}

}  // namespace

TerminalConsole::TerminalConsole(TerminalCaps caps, std::vector<KeySequence> sequences)
    : decoder_(std::move(sequences)),
      display_(std::move(caps)),
      speaker_(SpeakerKindFor(std::getenv("ORVAN_SOUND"), std::getenv("TERM")), WriteOut,
               [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }) {}

std::unique_ptr<TerminalConsole> TerminalConsole::Open() {
  TakeOver();
  const std::optional<TerminalDescription> entry = DescribeTerminal(STDOUT_FILENO);
  const int line_speed = LineSpeed(STDOUT_FILENO);
  TerminalCaps caps;
  if (entry) caps = CapsFromTerminfo(*entry, line_speed);
  // A terminal that cannot address the cursor (TERM=dumb) cannot show the screen.
  if (!caps.move) {
    GiveBack();
    const std::string term = TermName();
    throw std::runtime_error("cannot drive this terminal (TERM=" + ShowControls(term.substr(0, kLongestTermShown)) +
                             (term.size() > kLongestTermShown ? "..." : "") + ")");
  }
  std::unique_ptr<TerminalConsole> con(new TerminalConsole(std::move(caps), KeySequences(*entry)));
  // The size when the terminal cannot tell its own.
  con->entry_rows_ = entry->Number(NumberCap::kLines);
  con->entry_cols_ = entry->Number(NumberCap::kColumns);
  // The user's ESCDELAY stands; otherwise a lone ESC takes 25 ms.
  if (const char* d = std::getenv("ESCDELAY"); d != nullptr && *d != '\0') {
    con->esc_delay_ms_ = std::max(0, std::atoi(d));
  }
  con->ReadSize();
  EnterRawMode();
  WatchResize();
  const TerminalModes modes = ModesFromTerminfo(*entry, line_speed, con->display_.Rows());
  con->out_ = modes.enter;
  // Set again when the program goes on after a stop.
  KeepProgramModes(con->out_);
  // Written on every way out, the crash signals included; without its
  // delays where their padding makes it too long to keep.
  if (!SetRestoreString(modes.leave + con->speaker_.RestoreSequence())) {
    SetRestoreString(ModesFromTerminfo(*entry, 0, con->display_.Rows()).leave + con->speaker_.RestoreSequence());
  }
  return con;
}

TerminalConsole::~TerminalConsole() { GiveBack(); }

void TerminalConsole::ThrowIfSignalled() {
  if (int sig = PendingSignal()) throw TerminationRequest{sig};
}

void TerminalConsole::ReadSize() {
  winsize ws{};
  int rows = kRows, cols = kCols;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  } else {
    if (entry_rows_ > 0) rows = entry_rows_;
    if (entry_cols_ > 0) cols = entry_cols_;
  }
  display_.Resize(rows, cols);
}

TerminalConsole::Woken TerminalConsole::WaitInput(int timeout_ms, int other_fd) {
  // The wake pipe first: a negative descriptor is left out of the poll.
  pollfd fds[3] = {{WakeFd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}, {other_fd, POLLIN, 0}};
  const int n = ::poll(fds, 3, timeout_ms);
  if (n <= 0) return Woken::kNothing;
  if (fds[0].revents & POLLIN) {
    ClearWake();
    // Back from a stop: the shell may have drawn on the screen meanwhile.
    if (TakeContinued()) display_.Invalidate();
    ReadSize();
  }
  if (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
    char buf[4096];
    const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
    if (got > 0) {
      decoder_.Feed(std::string_view(buf, static_cast<size_t>(got)));
      return Woken::kInput;
    }
    // The terminal went away: nobody is left to press a key.
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) throw TerminationRequest{SIGHUP};
  }
  if (other_fd >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return Woken::kOther;
  return Woken::kNothing;
}

Key TerminalConsole::WaitKey() {
  for (;;) {
    // Keys typed under the size notice are dropped: nothing acts unseen.
    if (display_.TooSmall()) {
      decoder_.DropReady();
    } else if (auto k = decoder_.Next()) {
      paste_ = decoder_.TakePaste();
      return *k;
    }
    ThrowIfSignalled();
    if (decoder_.NeedsMore()) {
      if (WaitInput(decoder_.InPaste() ? kPasteIdleMs : esc_delay_ms_) != Woken::kInput) decoder_.EndOfBurst();
      continue;
    }
    Present();
    RunWhenShown();
    WaitInput(-1);
  }
}

bool TerminalConsole::WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // What was typed before the wait or during it is dropped, a key
    // sequence under way included.
    decoder_.DropAll();
    ThrowIfSignalled();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    Present();
    if (WaitInput(static_cast<int>(std::min<long long>(left.count(), 1 << 30)), fd) == Woken::kOther) {
      decoder_.DropAll();
      return true;
    }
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

void TerminalConsole::Flush() {
  WriteOut(out_);
  out_.clear();
}

void TerminalConsole::Present() {
  display_.Present(screen_, out_);
  Flush();
  CatchLaterSignals();
}

}  // namespace orvan
