#pragma once
// What is sent to the modem for a call.
#include <string>
#include <string_view>

namespace orvan {

enum class CallType { Local, OnePlus, LongDistance };  // keys A, B, C

// The first three characters of the number.
std::string_view AreaCode(std::string_view number);
// The last eight characters, or the whole number when it is shorter.
std::string_view LocalNumber(std::string_view number);

// A: command + local number; B: command + "1-" + local number;
// C: command + "1(" + area code + ")" + local number.
std::string DialLine(CallType type, std::string_view dial_command, std::string_view number);

}  // namespace orvan
