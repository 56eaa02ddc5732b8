#include "trap/device_failures.h"

#include <algorithm>

#include "text/show_controls.h"

namespace orvan {

void DeviceFailures::Record(const std::string& failure) {
  // Shown on the terminal at the end: nothing in it may act on it.
  const std::string cause = ShowControls(failure);
  auto known = std::find_if(causes_.begin(), causes_.end(), [&](const Cause& c) { return c.text == cause; });
  if (known != causes_.end()) {
    ++known->count;
  } else {
    causes_.push_back({cause, 1});
  }
}

std::vector<std::string> DeviceFailures::Lines() const {
  std::vector<std::string> lines;
  for (const Cause& c : causes_)
    lines.push_back(c.text + " (" + std::to_string(c.count) + (c.count == 1 ? " time)" : " times)"));
  return lines;
}

}  // namespace orvan
