#pragma once
// The time an output is dated by (a phone list's date, a birthday's
// century, a PDF's creation date): SOURCE_DATE_EPOCH when it holds a whole
// number of seconds, for an output made again alike; else now.
#include <ctime>

namespace orvan {

std::time_t OutputClock();

}  // namespace orvan
