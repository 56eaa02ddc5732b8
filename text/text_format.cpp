/*
 * Turns integers into the number texts of screens and files, reads numbers back, rounds them to 16
 * bits, and pads, cuts, trims or changes the case of byte texts. Both picture functions go through
 * Format, which leaves the digits and commas to NumericField. The trimming functions return views
 * into the caller's text, so that text must outlive them.
 */
#include "text/text_format.h"

#include <cmath>
#include <cstdlib>

namespace orvan {

std::string NumberForm(long value) {
  std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value));
  return (value < 0 ? "-" : " ") + digits + " ";
}

std::string NumberLine(long value) { return NumberForm(value) + "\r\n"; }

namespace {

// Formats `value` into a numeric field of `width` cells, with thousands
// commas when `commas`. Returns the digits with a leading '%' when too wide.
std::string NumericField(long value, int width, bool commas) {
  const long long v = value;
  const std::string digits = std::to_string(v < 0 ? -v : v);
  std::string field = v < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    const size_t left = digits.size() - i;  // digits from here to the end
    // For 1234567, left is 6 at the second digit and 3 at the fifth, which gives 1,234,567. The
    // test i > 0 keeps a comma from standing before 123456.
    if (commas && i > 0 && left % 3 == 0) field.push_back(',');
    field.push_back(digits[i]);
  }
  // The sign and the commas take cells too: -1234 with commas is "-1,234", six characters, and
  // overflows a width of 5.
  if (static_cast<int>(field.size()) > width) return "%" + field;
  return std::string(static_cast<size_t>(width) - field.size(), ' ') + field;
}

// Walks the picture once. Only the first run of # takes the value; a later # is copied as it
// stands, and so is a _ at the very end, which has no character after it.
std::string Format(long value, std::string_view picture, bool fit) {
  std::string out;
  size_t i = 0;
  bool number_done = false;
  while (i < picture.size()) {
    char c = picture[i];
    if (c == '_' && i + 1 < picture.size()) {
      out.push_back(picture[i + 1]);
      i += 2;
      continue;
    }
    if (c == '#' && !number_done) {
      int width = 0;
      bool commas = false;
      while (i < picture.size() && (picture[i] == '#' || picture[i] == ',')) {
        commas = commas || picture[i] == ',';
        ++width;
        ++i;
      }
      std::string field = NumericField(value, width, commas);
      // A field starts with '%' only when the number was too wide, so the first character is
      // enough to tell.
      if (fit && field[0] == '%') field = std::string(static_cast<size_t>(width), '*');
      out += field;
      number_done = true;
      continue;
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

}  // namespace

std::string PictureNumber(long value, std::string_view picture) { return Format(value, picture, false); }

std::string FitPictureNumber(long value, std::string_view picture) { return Format(value, picture, true); }

double ReadNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  double value = 0;
  bool point = false;
  double scale = 1;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (point) {
        scale /= 10;
        // For ".25" the scale is 0.1 and then 0.01, adding 0.2 and 0.05.
        value += (c - '0') * scale;
      } else {
        value = value * 10 + (c - '0');
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      // A second point also ends the number: "1.2.3" reads as 1.2.
      break;
    }
  }
  return negative ? -value : value;
}

std::optional<int16_t> RoundToInt16(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  double r = std::nearbyint(value);  // the default rounding mode sends halves to even
  // The range is tested after rounding: 32767.4 becomes 32767 and fits, while 32767.5 goes to the
  // even 32768 and does not.
  if (r < -32768.0 || r > 32767.0) return std::nullopt;
  return static_cast<int16_t>(r);
}

int16_t RoundHalfEvenClamped(double value) {
  // NaN fails both comparisons below and would reach the dereference of an empty optional, so it
  // is taken out first. Infinities are caught by the limits, and what remains always rounds to a
  // value that fits.
  if (std::isnan(value)) return 0;
  if (value <= -32768.0) return -32768;
  if (value >= 32767.0) return 32767;
  return *RoundToInt16(value);
}

std::string UpperAZ(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerAZ(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && LowerAZ(a) == LowerAZ(b); }

std::string FixedText(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string_view TrimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

std::string_view TrimOf(std::string_view text, std::string_view set) {
  const size_t start = text.find_first_not_of(set);
  // Text made up only of characters from the set gives an empty view at its end, still inside the
  // caller's text.
  if (start == std::string_view::npos) return text.substr(text.size());
  return text.substr(start, text.find_last_not_of(set) - start + 1);
}

std::string_view TrimBlanks(std::string_view text) { return TrimOf(text, " "); }

std::string_view TrimSpace(std::string_view text) { return TrimOf(text, " \t\n\v\f\r"); }

// The length 3 is given because the zero byte in the literal would otherwise end the set after the
// blank.
std::string_view TrimShownBlanks(std::string_view text) { return TrimOf(text, std::string_view(" \0\xFF", 3)); }

}  // namespace orvan
