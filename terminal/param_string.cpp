#include "terminal/param_string.h"

#include <curses.h>
#include <term.h>

#include <string_view>

namespace orvan::terminal {

ParamString::ParamString(std::string format) : format_(std::move(format)) {
  for (size_t i = 0; i < format_.size(); ++i) {
    if (format_[i] != '%') {
      text_.push_back(format_[i]);
      continue;
    }
    const std::string_view rest = std::string_view(format_).substr(i + 1);
    if (rest.starts_with("%")) {
      text_.push_back('%');
      i += 1;
    } else if (rest.starts_with("i")) {
      increment_ = true;
      i += 1;
    } else if (rest.starts_with("p1%d") || rest.starts_with("p2%d")) {
      pieces_.push_back({text_, rest[1] - '1'});
      text_.clear();
      i += 4;
    } else {
      simple_ = false;
      return;
    }
  }
}

std::string ParamString::operator()(int a, int b) const {
  if (!simple_) return tiparm(format_.c_str(), a, b);
  const int params[2] = {a + (increment_ ? 1 : 0), b + (increment_ ? 1 : 0)};
  std::string out;
  for (const Piece& p : pieces_) {
    out += p.text;
    out += std::to_string(params[p.param]);
  }
  return out + text_;
}

}  // namespace orvan::terminal
