#pragma once
// The program-wide error trap. A failure while it is armed paints one of two
// boxes: the device group (24, 25, 57, 64, 68) resumes after a key and keeps
// the failure's cause for the end; every other number shows the farewell
// screen and ends the program unsaved.
#include <functional>
#include <string>

#include "files/io_error.h"
#include "terminal/console.h"
#include "trap/device_failures.h"
#include "trap/program_end.h"

namespace orvan {

class ErrorTrap {
 public:
  explicit ErrorTrap(Console& con) : con_(con) {}

  void Arm() { armed_ = true; }
  void Disarm() { armed_ = false; }
  bool armed() const { return armed_; }

  // Runs one step of a routine. While armed, a failure is shown: a device
  // error returns false (the step is abandoned and the routine goes on with
  // its next step); any other ends the program. While disarmed the failure
  // goes on to the caller.
  template <class F>
  bool Step(F&& step) {
    try {
      step();
      return true;
    } catch (const IoError& e) {
      if (!armed_) throw;
      failure_ = e.what();
      Handle(e.number());
      return false;
    }
  }

  // What the failure that took the fatal branch said (its file, operation
  // and the system's reason), for a line on standard error once the
  // terminal is given back; empty when the program did not end that way.
  const std::string& fatal_report() const { return fatal_report_; }
  // The causes of the device failures the trap resumed from.
  const DeviceFailures& device_failures() const { return device_failures_; }

  // Paints the box for `number` and waits for a key; the fatal branch then
  // shows the farewell screen and throws ProgramEnd{1}.
  void Handle(int number);

 private:
  Console& con_;
  bool armed_ = false;
  std::string failure_;  // the failure being handled
  std::string fatal_report_;
  DeviceFailures device_failures_;
};

}  // namespace orvan
