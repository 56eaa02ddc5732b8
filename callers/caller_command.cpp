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

struct UsageError {
  std::string text;
};

struct Parsed {
  std::vector<std::string> words;  // the arguments that are no option
  std::string format = "text";
  std::optional<std::string> region;
  std::optional<int> port;
  std::string exec;
};

Parsed ParseArguments(std::string_view verb, const std::vector<std::string>& args) {
  Parsed p;
  const bool who = verb == "who";
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // --name VALUE or --name=VALUE
    auto value = [&](std::string_view name, const char* what) -> std::optional<std::string> {
      if (a == name) {
        if (i + 1 >= args.size()) throw UsageError{a + " needs " + what};
        return args[++i];
      }
      if (a.size() > name.size() && a.starts_with(name) && a[name.size()] == '=') return a.substr(name.size() + 1);
      return std::nullopt;
    };
    if (options_end || a == "-" || !a.starts_with("-")) {
      p.words.push_back(a);
    } else if (a == "--") {
      options_end = true;
    } else if (auto region = value("--region", "a region code")) {
      p.region = RegionCode(*region);
      if (!p.region) throw UsageError{"--region takes a country's two-letter code (US, GB, DE, SE), not " + *region};
    } else if (auto format = who ? value("--format", "text or tsv") : std::nullopt) {
      if (*format != "text" && *format != "tsv") throw UsageError{"--format takes text or tsv, not " + *format};
      p.format = *format;
    } else if (auto port = !who ? value("--port", "1 or 2") : std::nullopt) {
      if (*port != "1" && *port != "2") throw UsageError{"--port takes 1 or 2, not " + *port};
      p.port = *port == "1" ? 1 : 2;
    } else if (auto exec = !who ? value("--exec", "a program") : std::nullopt) {
      if (exec->empty()) throw UsageError{"--exec needs a program"};
      p.exec = *exec;
    } else {
      throw UsageError{"unknown option " + a + " for " + std::string(verb)};
    }
  }
  if (who && p.words.empty()) throw UsageError{"who needs a NUMBER"};
  if (p.words.size() > (who ? 1u : 0u)) throw UsageError{"unexpected argument " + p.words[who ? 1 : 0]};
  return p;
}

std::string Region(const Parsed& p) {
  return p.region ? *p.region : LocaleRegion([](const char* name) { return std::getenv(name); });
}

int Who(const Parsed& p, const CardLoader& load, std::ostream& out, std::ostream& err) {
  const std::string& number = p.words[0];
  const std::vector<CardRecord> cards = load();
  const CallerLookup found = FindCaller(number, cards, Region(p));
  if (!found.is_number) {
    err << "orvan-cards: who: " << ShowControls(number) << " is no phone number\n";
    return 1;
  }
  if (found.matches.empty()) {
    err << "orvan-cards: who: " << ShowControls(number) << " is not in the cards\n";
    return 1;
  }
  std::string text;
  for (const CallerMatch& m : found.matches) {
    const CardRecord& card = cards[m.card];
    if (p.format == "tsv") {
      const int field = m.place == Place::kHome ? kHomePhone : kWorkPhone;
      text += Cp437ToUtf8(TrimShownBlanks(card.Text(field))) + "\t" + CardName(card) + "\t" + PlaceWord(m.place) +
              "\t" + Cp437ToUtf8(TrimShownBlanks(card.Text(kCode))) + "\n";
    } else {
      text += MatchText(card, m.place) + "\n";
    }
  }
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

void OnSignal(int signal) {
  const int saved = errno;
  const char byte = signal == SIGCHLD ? 'c' : 'q';
  [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe, &byte, 1);
  errno = saved;
}

// The handlers of ring's signals while it listens; the old ones come back
// at the end.
class SignalPipe {
 public:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGCHLD};

  SignalPipe() {
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) ThrowErrno("create", "signal pipe");
    g_signal_pipe = fds_[1];
    struct sigaction on {};
    on.sa_handler = OnSignal;
    on.sa_flags = SA_RESTART;
    sigemptyset(&on.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &on, &old_[i]);
    // A reader of standard output that went away is a failed write, not
    // the end of the program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &old_pipe_);
  }
  ~SignalPipe() {
    for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
    ::sigaction(SIGPIPE, &old_pipe_, nullptr);
    g_signal_pipe = -1;
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  int read_fd() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
  struct sigaction old_[std::size(kSignals)]{};
  struct sigaction old_pipe_ {};
};

int Ring(const Parsed& p, const std::string& dir, const CardLoader& load, std::ostream& out, std::ostream& err) {
  RingOptions o;
  o.dir = dir;
  o.port = p.port;
  o.region = Region(p);
  o.exec = p.exec;
  SignalPipe signals;
  return ListenForCalls(o, SystemSerialOptions(), load, out, err, signals.read_fd());
}

}  // namespace

bool IsCallerVerb(std::string_view verb) { return verb == "who" || verb == "ring"; }

std::string CallerUsage(std::string_view verb) { return verb == "who" ? kWhoUsage : kRingUsage; }

int RunCallerVerb(std::string_view verb, const std::vector<std::string>& args, const std::string& dir,
                  const CardLoader& cards, std::ostream& out, std::ostream& err) {
  Parsed p;
  try {
    p = ParseArguments(verb, args);
  } catch (const UsageError& e) {
    err << "orvan-cards: " << ShowControls(e.text) << " (see orvan-cards " << verb << " --help)\n";
    return 2;
  }
  try {
    return verb == "who" ? Who(p, cards, out, err) : Ring(p, dir, cards, out, err);
  } catch (const IoError& e) {
    err << "orvan-cards: " << ShowControls(e.what()) << "\n";
    return 1;
  }
}

}  // namespace orvan::callers
