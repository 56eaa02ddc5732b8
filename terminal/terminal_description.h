#pragma once
// The terminal's description from its compiled terminfo entry, read here
// without the terminal library: one open and one read of the file, checked
// to the last offset. Only the capabilities this program uses are kept,
// each found by its standard position in the entry's tables (the order of
// the capability tables every terminfo implementation shares), or a
// user-defined one by its name in the section that follows them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace orvan {

enum class FlagCap : uint8_t {
  kAutoRightMargin,
  kEatNewlineGlitch,
  kGenericType,
  kHardCopy,
  kXonXoff,
  kNoPadChar,
  kBackColorErase,
  kCount
};
enum class NumberCap : uint8_t { kColumns, kLines, kMaxColors, kMaxPairs, kPaddingBaudRate, kCount };
enum class StringCap : uint8_t {
  kCarriageReturn,
  kClearScreen,
  kCursorAddress,
  kCursorInvisible,
  kCursorLeft,
  kCursorNormal,
  kCursorRight,
  kCursorVisible,
  kEnterBlinkMode,
  kEnterBoldMode,
  kEnterCaMode,
  kEnterReverseMode,
  kExitAttributeMode,
  kExitCaMode,
  kKeyDc,
  kKeyDown,
  kKeyF1,
  kKeyF10,
  kKeyF2,
  kKeyF3,
  kKeyF4,
  kKeyF5,
  kKeyF6,
  kKeyF7,
  kKeyF8,
  kKeyF9,
  kKeyHome,
  kKeyIc,
  kKeyLeft,
  kKeyNpage,
  kKeyPpage,
  kKeyRight,
  kKeyUp,
  kKeypadLocal,
  kKeypadXmit,
  kParmDownCursor,
  kParmLeftCursor,
  kParmRightCursor,
  kParmUpCursor,
  kKeyA1,
  kKeyA3,
  kKeyC1,
  kKeyC3,
  kKeyBtab,
  kEnterAmMode,
  kExitAmMode,
  kKeyEnd,
  kKeyEnter,
  kKeyFind,
  kKeySelect,
  kOrigPair,
  kSetAForeground,
  kSetABackground,
  kPadChar,
  kBracketedPasteOn,   // BE, user-defined
  kBracketedPasteOff,  // BD, user-defined
  kCount
};

// A capability's short name (the one tigetstr and the entry's source use)
// and its position in the entry's table of its kind, or kUserDefined for one
// outside the standard tables, which an entry names among its user-defined
// capabilities (as xterm's and tmux's entries name bracketed paste).
struct CapabilityInfo {
  const char* name;
  uint16_t index;
};
inline constexpr uint16_t kUserDefined = 0xFFFF;
CapabilityInfo Info(FlagCap cap);
CapabilityInfo Info(NumberCap cap);
CapabilityInfo Info(StringCap cap);

class TerminalDescription {
 public:
  // A number absent or cancelled.
  static constexpr int kAbsent = -1;

  // The description from a compiled entry's bytes; nullopt when they are
  // not a well-formed entry (short, oversized, an offset or count out of
  // range, an unknown magic number).
  static std::optional<TerminalDescription> Parse(std::span<const char> bytes);
  // Looks `term` up and parses the first entry found. The folders, in
  // order: $TERMINFO alone when set and not empty; otherwise
  // $HOME/.terminfo, each folder of $TERMINFO_DIRS (an empty element stands
  // for /etc/terminfo), then /etc/terminfo, /lib/terminfo and
  // /usr/share/terminfo; in each, the entry under its first letter
  // ("x/xterm"), then under that letter in hexadecimal ("78/xterm").
  // nullopt when the name is refused (empty, with a '/', starting with
  // '.'), when no folder has it, or when the first file found is not a
  // readable entry.
  // `not_a_file`, when given, tells that the first file found is neither a
  // regular file nor a folder (a FIFO, a device): reading it with a
  // blocking read would hang.
  static std::optional<TerminalDescription> Find(std::string_view term, bool* not_a_file = nullptr);
  // A description built from values got elsewhere (the terminal library).
  // The strings are copied; null stands for absent.
  static TerminalDescription FromValues(std::span<const bool> flags, std::span<const int> numbers,
                                        std::span<const char* const> strings);

  bool Flag(FlagCap cap) const { return flags_[static_cast<size_t>(cap)]; }
  // kAbsent or the value.
  int Number(NumberCap cap) const { return numbers_[static_cast<size_t>(cap)]; }
  // Null when absent or cancelled.
  const char* String(StringCap cap) const { return strings_[static_cast<size_t>(cap)]; }
  void SetNumber(NumberCap cap, int value) { numbers_[static_cast<size_t>(cap)] = value; }

 private:
  TerminalDescription() = default;
  std::unique_ptr<char[]> bytes_;  // the strings point into it
  std::array<bool, static_cast<size_t>(FlagCap::kCount)> flags_{};
  std::array<int, static_cast<size_t>(NumberCap::kCount)> numbers_{};
  std::array<const char*, static_cast<size_t>(StringCap::kCount)> strings_{};
};

// The largest entry read: the size limits of the two compiled formats.
inline constexpr size_t kLegacyEntryLimit = 4096;
inline constexpr size_t kExtendedEntryLimit = 32768;

}  // namespace orvan
