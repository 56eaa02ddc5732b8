#pragma once
// The printer of the tests: keeps every byte that was printed.
#include <string>
#include <string_view>
#include <vector>

#include "devices/printer.h"

namespace orvan {

class RecordingPrinter : public Printer {
 public:
  void BeginJob() override { ++jobs; }
  void PrintLine(std::string_view text) override;
  void EndJob() override {}

  std::string output;  // every printed byte, CR LF included
  int jobs = 0;
  std::vector<int> failing_lines;  // 1-based line numbers (over the whole run) that fail
  int lines_seen = 0;
};

}  // namespace orvan
