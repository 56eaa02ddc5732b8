// The caller ID lines of a modem, with whatever the line adds: the first
// byte spaces the lines in time, the rest are the lines. Every call told
// must carry only digits (and a leading +) as its number and printable
// ASCII as its name, and the line ring prints for it no control character.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "callers/caller_id.h"
#include "callers/ring.h"
#include "cards/card_record.h"
#include "fuzz/fuzz_check.h"

using namespace orvan;
using namespace orvan::callers;

namespace {

using fuzz::Fail;

void Check(const CallerId& call, const std::vector<CardRecord>& cards) {
  for (size_t i = 0; i < call.number.size(); ++i) {
    const char c = call.number[i];
    if (!(c >= '0' && c <= '9') && !(c == '+' && i == 0)) Fail("a number told with more than digits");
  }
  for (unsigned char c : call.name)
    if (c < 0x20 || c >= 0x7F) Fail("a name told with a byte that is not printable ASCII");
  for (unsigned char c : LineOfCall(call, cards, "US").Text())
    if (c < 0x20 || c == 0x7F) Fail("a control character in the line of a call");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::chrono::milliseconds step(static_cast<int>(data[0]) * 40);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  CardRecord card = CardRecord::Blank();
  card.SetText(kHomePhone, "617-555-0142");
  card.SetText(kLastName, "SMITH");
  const std::vector<CardRecord> cards = {card};

  CallTracker tracker;
  const SteadyTime start{};
  SteadyTime now = start;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    now += step;
    while (std::optional<SteadyTime> d = tracker.Deadline()) {
      if (*d > now) break;
      if (std::optional<CallerId> call = tracker.Due(*d)) Check(*call, cards);
    }
    if (std::optional<CallerId> call = tracker.Line(ReadModemLine(text.substr(at, end - at)), now, {}))
      Check(*call, cards);
    at = end + 1;
  }
  if (std::optional<CallerId> call = tracker.Flush()) Check(*call, cards);
  if (tracker.Flush()) Fail("a call told twice");
  return 0;
}
