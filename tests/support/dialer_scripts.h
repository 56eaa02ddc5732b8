#pragma once
// Stand-in phone handlers for the tests: small shell scripts in a folder of
// their own.
#include <string>
#include <string_view>

#include "tests/support/temp_dir.h"

namespace orvan::test {

class DialerScripts {
 public:
  // An executable `name` with the given shell body; returns its path.
  std::string Write(std::string_view name, std::string_view body) const { return dir.WriteScript(name, body); }
  // A handler that appends the number of its arguments and then each
  // argument, one line each, to the log, and exits 0.
  std::string Recorder(std::string_view name = "record-call") const {
    return Write(name, "printf '%s\\n' \"$#\" \"$@\" >> '" + Log() + "'");
  }
  std::string Log() const { return dir.File("calls.log"); }
  // What the handlers recorded; "" when none ran.
  std::string Logged() const { return dir.Exists("calls.log") ? dir.Read("calls.log") : ""; }

  TempDir dir;
};

}  // namespace orvan::test
