#pragma once
// A parameterised terminfo capability. Most are literal text with %i and
// decimal parameters (ESC [ %i %p1 %d ; %p2 %d H): those are expanded here,
// as tiparm would, without parsing the string again for every cursor move;
// any other is left to tiparm. One that would take a parameter as a string
// (%s, %l: no capability the program expands has one) expands to nothing.
#include <string>
#include <vector>

namespace orvan {

class ParamString {
 public:
  explicit ParamString(std::string format);
  std::string operator()(int a, int b = 0) const;

 private:
  struct Piece {
    std::string text;  // literal text before the parameter
    int param;
  };
  std::string format_;
  std::vector<Piece> pieces_;
  std::string text_;  // literal text after the last parameter
  bool increment_ = false;
  bool simple_ = true;
  bool takes_string_ = false;
};

}  // namespace orvan
