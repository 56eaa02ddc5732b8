/*
 * Returns the time from SOURCE_DATE_EPOCH if it is valid, else the current time.
 */
#include "files/output_clock.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace orvan {

std::time_t OutputClock() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    long long v = 0;
    const char* end = epoch + std::strlen(epoch);
    auto [p, ec] = std::from_chars(epoch, end, v);
    // The whole string must be a number: "12x", an empty value or "-5" falls back to the current
    // time.
    if (ec == std::errc() && p == end && *epoch && v >= 0) return static_cast<std::time_t>(v);
  }
  return std::time(nullptr);
}

}  // namespace orvan
