/*
 * Carries out the two caller commands and turns their I/O errors into one line on the error stream
 * and exit status 1. The number lookup loads the cards, asks for the matches and writes them in a
 * single piece. The modem listener gathers its options, then holds signal handlers for as long as
 * it listens. Those handlers do nothing but put a byte into a pipe, so the listening code learns
 * of a signal by reading a descriptor. Both commands settle the region in the same way.
 */
#include "callers/caller_command.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "callers/caller_names.h"
#include "callers/phone_match.h"
#include "devices/system_devices.h"
#include "files/io_error.h"
#include "text/cp437.h"
#include "text/show_controls.h"
#include "text/text_format.h"

namespace orvan::callers {
namespace {

constexpr const char* kWhoUsage =
    "Usage: orvan-cards [--dir DIR] who NUMBER [--format text|tsv] [--region CC]\n"
    "Prints the cards whose home or work number is NUMBER, however either is\n"
    "written: (617) 555-0142, 617.555.0142, +1 617 555 0142, 16175550142 and a\n"
    "card's 617-555-0142 are one number; tel: URIs and the user part of sip:\n"
    "addresses are read too. A number on a card without its area code\n"
    "(555-0142) matches a caller in the area of the card's other number, or\n"
    "else of most numbers of the cards, and only where that area is plain.\n"
    "The exact matches come first. Only the two phone fields are looked at.\n"
    "  --format text   the name as the phone list writes it and the number that\n"
    "                  matched: SMITH, JOHN Q (home) (the default)\n"
    "  --format tsv    number, name, home or work, look-up code, tab-separated\n"
    "  --region CC     the country of numbers written without a country code\n"
    "                  (US, GB, DE, SE, ...); the default is the territory of\n"
    "                  LC_ALL, LC_TELEPHONE or LANG, else US\n"
    "Exit status 1, with one line on standard error, when no card has the\n"
    "number, so that a softphone's hook can show the bare number instead.\n";

constexpr const char* kRingUsage =
    "Usage: orvan-cards [--dir DIR] ring [--port 1|2] [--exec PROGRAM] [--region CC]\n"
    "Listens on the modem of TEL-OPT.DAT (its port and speed, the devices\n"
    "ORVAN_COM1 and ORVAN_COM2 as for orvan's T command), turns its caller ID on\n"
    "(AT+VCID=1), and prints one line for every call as it rings: the time, the\n"
    "number (or private, out of area, no number) and the cards it is on, or\n"
    "\"not in the cards\" with the name the network sent.\n"
    "  --port 1|2      the port to listen on in place of TEL-OPT.DAT's\n"
    "  --exec PROGRAM  runs PROGRAM for every call, directly (no shell), with the\n"
    "                  number and the rest of the line as its two arguments\n"
    "  --region CC     as for who\n"
    "Ends on Ctrl-C, SIGTERM or SIGHUP, leaving the modem on the line as it is\n"
    "and the port's settings as they were. Refused while orvan is placing a\n"
    "call on the port; orvan's T command is refused while ring listens.\n";

// A region given on the command line is passed on as it stands; the environment is consulted only
// when there is none.
std::string Region(const std::optional<std::string>& region) {
  return region ? *region : LocaleRegion([](const char* name) { return std::getenv(name); });
}

int Who(const WhoRequest& p, const CardLoader& load, std::ostream& out, std::ostream& err) {
  const std::string& number = p.number;
  const std::vector<CardRecord> cards = load();
  // The matches refer to cards by index, so `cards` has to stay unchanged until the output is
  // built.
  const CallerLookup found = FindCaller(number, cards, Region(p.region));
  // Text that is no number and a number nobody has both end in status 1; only the message tells
  // them apart.
  if (!found.is_number) {
    err << "orvan-cards: who: " << ShowControls(number) << " is no phone number\n";
    return 1;
  }
  if (found.matches.empty()) {
    err << "orvan-cards: who: " << ShowControls(number) << " is not in the cards\n";
    return 1;
  }
  // The lines are gathered first and written at once, in the order the lookup gave them.
  std::string text;
  for (const CallerMatch& m : found.matches) {
    const CardRecord& card = cards[m.card];
    if (p.tsv) {
      const int field = m.place == Place::kHome ? kHomePhone : kWorkPhone;
      text += Cp437ToUtf8(TrimShownBlanks(card.Text(field))) + "\t" + CardName(card) + "\t" + PlaceWord(m.place) +
              "\t" + Cp437ToUtf8(TrimShownBlanks(card.Text(kCode))) + "\n";
    } else {
      text += MatchText(card, m.place) + "\n";
    }
  }
  // The flush has to come before the test: a full disk or a closed reader may show only when the
  // buffered text is really written.
  out << text << std::flush;
  if (!out) {
    err << "orvan-cards: standard output: write failed\n";
    return 1;
  }
  return 0;
}

// The signals that end ring write 'q' into the pipe, an ended --exec
// program 'c'; the listener reads them.
int g_signal_pipe = -1;

// Runs in the middle of whatever the signal interrupted, so it keeps to write, which is
// async-signal-safe. errno is put back because the interrupted code may be about to read it.
void OnSignal(int signal) {
  const int saved = errno;
  const char byte = signal == SIGCHLD ? 'c' : 'q';
  // The pipe is non-blocking: when it is full the byte is dropped and the handler returns, where a
  // blocking write could hang the program.
  [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe, &byte, 1);
  errno = saved;
}

// The handlers of ring's signals while it listens; the old ones come back
// at the end.
class SignalPipe {
 public:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGCHLD};

  SignalPipe() {
    // Close-on-exec keeps both ends out of any program started while listening. This comes before
    // the first handler is installed, so a failure here leaves no signal setting to undo.
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) ThrowErrno("create", "signal pipe");
    // Set before the sigaction calls, as a signal can arrive as soon as its handler is in place.
    g_signal_pipe = fds_[1];
    struct sigaction on {};
    on.sa_handler = OnSignal;
    // Lets many interrupted system calls resume instead of failing with EINTR.
    on.sa_flags = SA_RESTART;
    sigemptyset(&on.sa_mask);
    // old_[i] belongs to kSignals[i]; the destructor relies on the same order.
    for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &on, &old_[i]);
    // A reader of standard output that went away is a failed write, not
    // the end of the program.
    struct sigaction ignore {};
    // With the signal ignored, such a write fails with EPIPE.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &old_pipe_);
  }
  ~SignalPipe() {
    // The old handlers return before the pipe is closed. In the other order a late signal would
    // write to a closed descriptor, or to another file that had been given its number.
    for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
    ::sigaction(SIGPIPE, &old_pipe_, nullptr);
    g_signal_pipe = -1;
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  // A copy would close the same descriptors and restore the handlers a second time.
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  int read_fd() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
  struct sigaction old_[std::size(kSignals)]{};
  struct sigaction old_pipe_ {};
};

int Ring(const RingRequest& p, const std::string& dir, const CardLoader& load, std::ostream& out, std::ostream& err) {
  RingOptions o;
  o.dir = dir;
  o.port = p.port;
  o.region = Region(p.region);
  o.exec = p.exec;
  // Lives until the listener has returned or thrown, so the old handlers come back on either way
  // out.
  SignalPipe signals;
  return ListenForCalls(o, SystemSerialOptions(), load, out, err, signals.read_fd());
}

}  // namespace

std::string WhoUsage() { return kWhoUsage; }
std::string RingUsage() { return kRingUsage; }

// Only IoError becomes a message and status 1; any other exception passes on to the caller.
int RunWho(const WhoRequest& request, const CardLoader& cards, std::ostream& out, std::ostream& err) {
  try {
    return Who(request, cards, out, err);
  } catch (const IoError& e) {
    err << "orvan-cards: " << ShowControls(e.what()) << "\n";
    return 1;
  }
}

int RunRing(const RingRequest& request, const std::string& dir, const CardLoader& cards, std::ostream& out,
            std::ostream& err) {
  // By the time the catch block writes its message, unwinding has destroyed the SignalPipe, so the
  // earlier signal settings, SIGPIPE included, are in force again.
  try {
    return Ring(request, dir, cards, out, err);
  } catch (const IoError& e) {
    err << "orvan-cards: " << ShowControls(e.what()) << "\n";
    return 1;
  }
}

}  // namespace orvan::callers
