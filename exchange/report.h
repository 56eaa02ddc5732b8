#pragma once
// What orvan-cards tells: results on standard output, notes and errors on
// standard error, a line at a time. Every line passes here.
#include <cstddef>
#include <ostream>
#include <string>

namespace orvan::exchange {

class Report {
 public:
  Report(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  // A line of the result ("3 cards read, 3 added; ...").
  void Result(const std::string& line) { Line(out_, line); }
  // A note on the input or on a card.
  void Note(const std::string& line) { Line(err_, line); }
  // Why the command failed or refused: "orvan-cards: ...".
  void Error(const std::string& line) { Line(err_, "orvan-cards: " + line); }

 private:
  static void Line(std::ostream& to, const std::string& line) { to << line << "\n"; }

  std::ostream& out_;
  std::ostream& err_;
};

// "1 card", "3 cards".
inline std::string Cards(size_t n) { return std::to_string(n) + (n == 1 ? " card" : " cards"); }
// "card 3 (Smith, John)", as the notes on a card begin.
inline std::string CardLabel(long n, const std::string& name) {
  return "card " + std::to_string(n) + " (" + name + ")";
}

}  // namespace orvan::exchange
