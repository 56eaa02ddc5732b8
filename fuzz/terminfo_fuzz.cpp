// The compiled terminfo reader on arbitrary bytes: no read outside the input
// (ASan), and whatever it accepts holds only values the program can use:
// numbers absent or not negative, strings ending within the input, and the
// parameterised ones expanding without a fault, and their delays dropped or
// padded within bounds.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "fuzz/fuzz_check.h"
#include "terminal/padding.h"
#include "terminal/param_string.h"
#include "terminal/terminal_description.h"

using namespace orvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that any read past it is caught.
  std::unique_ptr<char[]> bytes(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(bytes.get(), data, size);
  const auto d = TerminalDescription::Parse(std::span<const char>(bytes.get(), size));
  if (!d) return 0;
  if (size > kExtendedEntryLimit) fuzz::Fail("an entry above the size limit was accepted");
  for (size_t i = 0; i < static_cast<size_t>(NumberCap::kCount); ++i) {
    const int n = d->Number(static_cast<NumberCap>(i));
    if (n < 0 && n != TerminalDescription::kAbsent) fuzz::Fail("a negative number other than absent");
  }
  size_t total = 0;
  // At 9000 bits per second a pad character takes a millisecond.
  const Padding dropped, padded(*d, 9000);
  for (size_t i = 0; i < static_cast<size_t>(StringCap::kCount); ++i) {
    const char* s = d->String(static_cast<StringCap>(i));
    if (s == nullptr) continue;
    const size_t n = std::strlen(s);
    total += n;
    if (dropped.Apply(s).size() > n) fuzz::Fail("dropping delays made a string longer");
    // A delay takes at least four characters ("$<1>").
    if (padded.Apply(s).size() > n + n / 4 * Padding::kLongestDelayMs) fuzz::Fail("padding past the longest delay");
  }
  if (total > size * static_cast<size_t>(StringCap::kCount)) fuzz::Fail("strings longer than the input");
  // The strings the program expands, as it expands them.
  for (StringCap cap : {StringCap::kCursorAddress, StringCap::kParmRightCursor, StringCap::kSetAForeground}) {
    const char* s = d->String(cap);
    if (s == nullptr) continue;
    const std::string out = ParamString(s)(3, 4);
    PaddedParamString(s, padded)(3, 4);
    if (std::strchr(s, '%') == nullptr && out != s) fuzz::Fail("a string without parameters expanded to another");
  }
  return 0;
}
