#pragma once
// What is sent to the modem, or to a phone handler, for a call.
#include <optional>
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

// The call for a phone handler: "tel:" and the characters of the dial line
// after the dial command, keeping only digits, "+", "*" and "#". Nothing
// (nullopt) when no digit of the number itself is left, so that a number
// without digits is never dialled as the bare "1" of a 1-plus or long
// distance call.
std::optional<std::string> TelUri(CallType type, std::string_view number);

}  // namespace orvan
