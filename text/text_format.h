#pragma once
// Number texts and fixed-width texts shared by every screen and file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvan {

// The number form of screens and text files: a blank in the sign place (a
// minus sign when negative), the digits, one trailing blank. 7 -> " 7 ".
std::string NumberForm(long value);
// A number line of a text file: the number form ended by CR LF.
std::string NumberLine(long value);

// A picture of #, ',' and literals (_ makes the next character literal):
// "#,###", "##_-", "##". The number is right-justified in the cells of the
// # run (a ',' in it is a cell too and puts commas between thousands).
// A value too wide for its cells comes back with a leading "%", so the text
// is longer than the picture.
std::string PictureNumber(long value, std::string_view picture);
// The same, but a value too wide for its cells fills them with '*', so the
// text is always exactly as wide as the picture.
std::string FitPictureNumber(long value, std::string_view picture);

// Reads a number: leading blanks skipped, an optional sign, digits and one
// decimal point; stops at the first other character. No number reads as 0.
double ReadNumber(std::string_view text);
// The nearest integer, halves to the even neighbour; nullopt when the value
// does not fit a 16-bit integer.
std::optional<int16_t> RoundToInt16(double value);
// The same, for values known to be small; out-of-range values are clamped.
int16_t RoundHalfEvenClamped(double value);

// Upper-cases the letters a to z only.
std::string UpperAZ(std::string_view text);
// Lower-cases the letters A to Z only.
std::string LowerAZ(std::string_view text);
// Equal but for the case of the letters a to z.
bool EqualNoCase(std::string_view a, std::string_view b);
// Left-justified in `width` bytes: blank-filled, or cut on the right.
std::string FixedText(std::string_view text, size_t width);
// Trailing blanks (code 32 only) removed.
std::string_view TrimRight(std::string_view text);
// Leading and trailing characters of `set` removed.
std::string_view TrimOf(std::string_view text, std::string_view set);
// Leading and trailing blanks (code 32 only) removed.
std::string_view TrimBlanks(std::string_view text);
// Leading and trailing white space (blank, tab, line feed, vertical tab,
// form feed and carriage return) removed.
std::string_view TrimSpace(std::string_view text);
// Removed at both ends: every byte that shows as a blank (the blank, the
// zero byte of a never-used field, code 255).
std::string_view TrimShownBlanks(std::string_view text);

}  // namespace orvan
