#include "callers/caller_id.h"

#include "text/text_format.h"

namespace orvan::callers {
namespace {

struct Keyword {
  std::string_view word;
  ModemLineKind kind;
};

// The words of a caller ID report, as the modems of the Rockwell and U.S.
// Robotics lines and their successors write them.
constexpr Keyword kKeywords[] = {
    {"DATE", ModemLineKind::kDate},       {"TIME", ModemLineKind::kTime}, {"NMBR", ModemLineKind::kNumber},
    {"DDN_NMBR", ModemLineKind::kNumber}, {"NAME", ModemLineKind::kName}, {"MESG", ModemLineKind::kMessage},
};

// The longest number or name kept: caller ID sends at most 15 name
// characters and a number of at most 20 digits comes from no network.
constexpr size_t kMostDigits = 20;
constexpr size_t kMostName = 50;

std::string_view Trim(std::string_view s) { return TrimOf(s, " \t"); }

// "P" and "O" stand for a withheld number or name.
Withheld MarkerOf(std::string_view value) {
  if (value == "P") return Withheld::kPrivate;
  if (value == "O") return Withheld::kOutOfArea;
  return Withheld::kNo;
}

// The digits of a number as sent (with a leading + kept); nullopt for a
// value that is no number: noise on the line, not a caller.
std::optional<std::string> NumberOf(std::string_view value) {
  std::string digits;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    const bool leading_plus = c == '+' && i == value.find_first_not_of(' ');
    if ((c >= '0' && c <= '9') || leading_plus)
      digits.push_back(c);
    else if (c != ' ' && c != '-' && c != '(' && c != ')')
      return std::nullopt;
  }
  const size_t count = digits.size() - (digits.starts_with('+') ? 1 : 0);
  if (count == 0 || count > kMostDigits) return std::nullopt;
  return digits;
}

// The name as it may be shown: printable ASCII, a question mark for every
// other byte above it, no control character at all.
std::string NameOf(std::string_view value) {
  std::string name;
  for (unsigned char c : value) {
    if (c >= 0x20 && c < 0x7F)
      name.push_back(static_cast<char>(c));
    else if (c >= 0x80)
      name.push_back('?');
  }
  name = std::string(Trim(name));
  if (name.size() > kMostName) name.resize(kMostName);
  return name;
}

}  // namespace

ModemLine ReadModemLine(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t == "RING" || t.starts_with("RING ")) return {ModemLineKind::kRing, {}};
  if (t == "OK") return {ModemLineKind::kOk, {}};
  if (t == "ERROR") return {ModemLineKind::kError, {}};
  size_t separator = t.find('=');
  if (separator == std::string_view::npos) separator = t.find(':');
  if (separator == std::string_view::npos) return {};
  const std::string_view key = Trim(t.substr(0, separator));
  for (const Keyword& k : kKeywords)
    if (key == k.word) return {k.kind, std::string(Trim(t.substr(separator + 1)))};
  return {};
}

void CallTracker::Start(SteadyTime now, WallTime wall) {
  in_call_ = true;
  told_ = false;
  has_caller_id_ = has_number_ = has_name_ = false;
  rings_ = 0;
  first_event_ = last_event_ = now;
  id_ = CallerId{};
  id_.when = wall;
}

std::optional<CallerId> CallTracker::Tell() {
  told_ = true;
  return id_;
}

std::optional<CallerId> CallTracker::Line(const ModemLine& line, SteadyTime now, WallTime wall) {
  switch (line.kind) {
    case ModemLineKind::kRing:
      if (!in_call_) Start(now, wall);
      ++rings_;
      last_event_ = now;
      if (!told_ && (rings_ >= 2 || has_caller_id_)) return Tell();
      return std::nullopt;
    case ModemLineKind::kNumber:
    case ModemLineKind::kName: {
      const bool number = line.kind == ModemLineKind::kNumber;
      const Withheld marker = MarkerOf(line.value);
      std::optional<std::string> value;
      if (marker == Withheld::kNo) {
        value = number ? NumberOf(line.value) : NameOf(line.value);
        if (!value || value->empty()) return std::nullopt;  // noise
      }
      // Caller ID after a call was told is the next call's.
      if (!in_call_ || told_) Start(now, wall);
      (number ? id_.number : id_.name) = value.value_or("");
      (number ? id_.number_withheld : id_.name_withheld) = marker;
      (number ? has_number_ : has_name_) = true;
      has_caller_id_ = true;
      last_caller_id_ = last_event_ = now;
      if (has_number_ && has_name_) return Tell();
      return std::nullopt;
    }
    case ModemLineKind::kDate:
    case ModemLineKind::kTime:
    case ModemLineKind::kMessage:
      if (!in_call_ || told_) Start(now, wall);
      last_event_ = now;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<SteadyTime> CallTracker::Deadline() const {
  if (!in_call_) return std::nullopt;
  if (!told_) return has_caller_id_ ? last_caller_id_ + kQuietAfterCallerId : first_event_ + kWaitForCallerId;
  return last_event_ + kCallOver;
}

std::optional<CallerId> CallTracker::Due(SteadyTime now) {
  const std::optional<SteadyTime> deadline = Deadline();
  if (!deadline || now < *deadline) return std::nullopt;
  if (!told_) return Tell();
  in_call_ = false;
  return std::nullopt;
}

std::optional<CallerId> CallTracker::Flush() {
  if (in_call_ && !told_) return Tell();
  return std::nullopt;
}

}  // namespace orvan::callers
