#pragma once
// The caller ID a modem reports between the rings of a call, once it is
// turned on (AT+VCID=1): lines such as
//   RING
//   DATE = 1221
//   TIME = 1405
//   NMBR = 6175550142
//   NAME = SMITH JOHN
//   RING
// NMBR (and NAME) may be P for a number the caller withholds or O for one
// the network cannot give (out of area). The lines come as the modem sends
// them, with whatever noise the line adds; nothing here trusts them.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orvan::callers {

using SteadyTime = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;

// One line from the modem, sorted.
enum class ModemLineKind { kOther, kRing, kOk, kError, kDate, kTime, kNumber, kName, kMessage };
struct ModemLine {
  ModemLineKind kind = ModemLineKind::kOther;
  std::string value;  // of a caller ID line, blanks at both ends removed
};
// A line of a caller ID report ("NMBR = 6175550142", "NMBR=6175550142") or
// a result code; kOther for anything else (echoed commands, noise).
ModemLine ReadModemLine(std::string_view line);

// A number or name the network does not give.
enum class Withheld { kNo, kPrivate, kOutOfArea };

struct CallerId {
  WallTime when;       // the call's first ring or caller ID line
  std::string number;  // digits (a leading +), as sent; empty when none came
  Withheld number_withheld = Withheld::kNo;
  std::string name;  // printable ASCII, as sent; empty when none came
  Withheld name_withheld = Withheld::kNo;
};

// The lines of one modem read into calls, each told once: when its number
// and name have both come, at the next ring after its first ring or its
// caller ID, or when the modem has been quiet for a while after them.
class CallTracker {
 public:
  // How long a call's caller ID may go without a further line, and how long
  // a call that rang may wait for its caller ID, before the call is told.
  static constexpr std::chrono::milliseconds kQuietAfterCallerId{1500};
  static constexpr std::chrono::milliseconds kWaitForCallerId{7000};
  // A call is over when neither a ring nor caller ID came for this long.
  static constexpr std::chrono::milliseconds kCallOver{10000};

  // A line that came at `now` (`wall` on the clock); the call it completes.
  std::optional<CallerId> Line(const ModemLine& line, SteadyTime now, WallTime wall);
  // The call due at `now`, when its wait has run out.
  std::optional<CallerId> Due(SteadyTime now);
  // When Due next has something to do; nullopt when nothing waits.
  std::optional<SteadyTime> Deadline() const;
  // The call not told yet, for the end of the listening (the modem went
  // away in the middle of it).
  std::optional<CallerId> Flush();

 private:
  std::optional<CallerId> Tell();
  void Start(SteadyTime now, WallTime wall);

  bool in_call_ = false;
  bool told_ = false;
  bool has_caller_id_ = false;  // a number or a name came
  bool has_number_ = false;
  bool has_name_ = false;
  int rings_ = 0;
  SteadyTime first_event_{};
  SteadyTime last_event_{};
  SteadyTime last_caller_id_{};
  CallerId id_;
};

}  // namespace orvan::callers
