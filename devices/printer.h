#pragma once
// Where printed lines go. One print action (a label, a listing) is one job.
#include <string>
#include <string_view>

namespace orvan {

class Printer {
 public:
  virtual ~Printer() = default;
  virtual void BeginJob() = 0;
  // Prints one line of code page 437 bytes; the printer ends it with CR LF.
  // A failure throws IoError with a number of the device group.
  virtual void PrintLine(std::string_view text) = 0;
  // Ends the job; throws IoError when the job as a whole failed.
  virtual void EndJob() = 0;
};

}  // namespace orvan
