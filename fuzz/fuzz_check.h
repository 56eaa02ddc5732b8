#pragma once
// How a fuzz target reports a broken rule: a message, then abort, which
// libFuzzer and the replay both take for a crash.
#include <string>

namespace orvan::fuzz {

[[noreturn]] void Fail(const std::string& what);

}  // namespace orvan::fuzz
