#pragma once
// What orvan-cards tells: results on standard output, notes and errors on
// standard error, a line at a time. Every line passes here, and every
// control character in it (from a file's values, names and parameters) is
// shown as plain characters, never sent to the terminal as it is.
#include <cstddef>
#include <ostream>
#include <string>

namespace orvan::transfers {

class Report {
 public:
  Report(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  // A line of the result ("3 cards read, 3 added; ..."), out before any
  // note that follows it.
  void Result(const std::string& line);
  // Text for standard output as it is: an export, the list.
  void Output(const std::string& text);
  // Flushes standard output; throws IoError with the reason when anything
  // written to it was lost (a full disk, a closed descriptor).
  void FinishOutput();

  // A note on the input or on a card.
  void Note(const std::string& line);
  // Why the command failed or refused: "orvan-cards: ...".
  void Error(const std::string& line) { Note("orvan-cards: " + line); }

 private:
  // Writes to standard output (and flushes it) and keeps the reason of its
  // first failure.
  void Out(const std::string& text, bool flush = false);

  std::ostream& out_;
  std::ostream& err_;
  int out_errno_ = 0;
};

// "1 card", "3 cards".
inline std::string Cards(size_t n) { return std::to_string(n) + (n == 1 ? " card" : " cards"); }

}  // namespace orvan::transfers
