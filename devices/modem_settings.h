#pragma once
// TEL-OPT.DAT: one line of three quoted items, the port, the speed and the
// dial command, ended by CR LF: "1","2400","ATDT".
#include <string>
#include <string_view>

#include "files/files.h"

namespace orvan {

inline constexpr const char* kModemSettingsFile = "TEL-OPT.DAT";

struct ModemSettings {
  std::string ComPort;
  std::string BaudRate;
  std::string DialCommand;
  friend bool operator==(const ModemSettings&, const ModemSettings&) = default;
};

// Reads three items: separated by commas or line ends, blanks before an
// item skipped; a quoted item runs to the next quote, any other to the next
// comma or line end. Fewer than three items throws IoError 62.
ModemSettings ParseModemSettings(std::string_view text);
// The file's one line: each item in quotes, unchanged, then CR LF.
std::string ModemSettingsLine(const ModemSettings& settings);

// A missing file throws IoError 53 (the file layer's number).
ModemSettings ReadModemSettings(const Folder& folder);
// Any failure to write throws an IoError outside the device group, so the
// error trap ends the program rather than resuming with a half-written file.
void WriteModemSettings(const Folder& folder, const ModemSettings& settings);

// The settings installed at start-up when the file is missing: port 1,
// 2400 baud, tone dialling.
inline const ModemSettings kDefaultModemSettings{"1", "2400", "ATDT"};
void InstallDefaultModemSettings(const Folder& folder);
// Refuses (IoError 75) a settings file that is a symbolic link, or a
// temporary TEL-OPT.DAT~ in the way that is not a regular file.
void CheckModemSettingsFile(const Folder& folder);

// "TONE" for a dial command of exactly "ATDT", "PULSE" for anything else.
std::string_view DialMethodText(std::string_view dial_command);

}  // namespace orvan
