#pragma once
// The end of the program, from wherever it stands.

namespace orvan {

// Thrown to end the program; the program's run catches it and returns
// status as the exit code.
struct ProgramEnd {
  int status;
};

}  // namespace orvan
