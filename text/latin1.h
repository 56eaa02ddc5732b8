#pragma once
// The single-byte code pages of files written elsewhere: ISO-8859-1 and
// Windows-1252.
#include <string>
#include <string_view>

namespace orvan {

// ISO-8859-1 and Windows-1252 bytes as UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace orvan
