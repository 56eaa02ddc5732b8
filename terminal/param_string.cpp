#include "terminal/param_string.h"

#include <curses.h>
#include <term.h>

#include <string_view>

namespace orvan {

namespace {

// Whether the format takes a parameter as a string (%s or %l, with or
// without printf flags, width and precision before them): the parameters are numbers here,
// and tiparm would read one as a pointer. Wherever such a conversion might
// start (inside %{...} and %'c' too): the capabilities the program expands
// have none at all.
bool TakesString(std::string_view f) {
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%' || ++i >= f.size()) continue;
    if (f[i] == '%') continue;  // a literal per cent
    if (f[i] == ':') ++i;
    while (i < f.size() && std::string_view("-+# .0123456789").find(f[i]) != std::string_view::npos) ++i;
    // tiparm reads a width before %l too.
    if (i < f.size() && (f[i] == 's' || f[i] == 'l')) return true;
    --i;  // what ends the conversion may start the next one
  }
  return false;
}

}  // namespace

ParamString::ParamString(std::string format) : format_(std::move(format)) {
  if (TakesString(format_)) {
    takes_string_ = true;
    simple_ = false;
    return;
  }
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
  if (takes_string_) return "";
  if (!simple_) {
    const char* out = tiparm(format_.c_str(), a, b);
    return out != nullptr ? out : "";
  }
  const int params[2] = {a + (increment_ ? 1 : 0), b + (increment_ ? 1 : 0)};
  std::string out;
  for (const Piece& p : pieces_) {
    out += p.text;
    out += std::to_string(params[p.param]);
  }
  return out + text_;
}

}  // namespace orvan
