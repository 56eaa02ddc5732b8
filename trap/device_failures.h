#pragma once
// The causes of the run's device failures. The device box names none (it
// says "MODEM NOT INSTALLED" for the printer too), so each box's cause is
// kept, with how often it came, for a report on standard error at the end.
#include <string>
#include <vector>

namespace orvan {

class DeviceFailures {
 public:
  void Record(const std::string& failure);
  // One line per cause, in the order the causes first came, each with its
  // count: "printer: lp: No default destination (6 times)".
  std::vector<std::string> Lines() const;

 private:
  struct Cause {
    std::string text;
    int count;
  };
  std::vector<Cause> causes_;
};

}  // namespace orvan
