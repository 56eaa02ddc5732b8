#include "devices/modem_settings.h"

#include "files/folder_check.h"
#include "files/io_error.h"

namespace orvan {

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Moves past one separator at `i`: a comma, or a line end (CR LF as one).
void SkipSeparator(std::string_view t, size_t& i) {
  if (i >= t.size()) return;
  if (t[i] == '\r') {
    ++i;
    if (i < t.size() && t[i] == '\n') ++i;
  } else if (t[i] == ',' || t[i] == '\n') {
    ++i;
  }
}

}  // namespace

ModemSettings ParseModemSettings(std::string_view t) {
  std::string items[3];
  size_t i = 0;
  for (std::string& item : items) {
    while (i < t.size() && t[i] == ' ') ++i;
    if (i >= t.size())
      throw IoError(err::kInputPastEnd, std::string(kModemSettingsFile) + ": read: fewer than three items");
    if (t[i] == '"') {
      size_t close = t.find('"', i + 1);
      if (close == std::string_view::npos) close = t.size();
      item.assign(t.substr(i + 1, close - i - 1));
      i = close + 1;
      // Whatever follows the closing quote up to the separator is ignored.
      while (i < t.size() && t[i] != ',' && !IsLineEnd(t[i])) ++i;
    } else {
      const size_t start = i;
      while (i < t.size() && t[i] != ',' && !IsLineEnd(t[i])) ++i;
      item.assign(t.substr(start, i - start));
    }
    SkipSeparator(t, i);
  }
  return ModemSettings{items[0], items[1], items[2]};
}

std::string ModemSettingsLine(const ModemSettings& s) {
  return "\"" + s.ComPort + "\",\"" + s.BaudRate + "\",\"" + s.DialCommand + "\"\r\n";
}

ModemSettings ReadModemSettings(const Folder& folder) {
  return ParseModemSettings(folder.ReadText(kModemSettingsFile));
}

void WriteModemSettings(const Folder& folder, const ModemSettings& settings) {
  try {
    folder.WriteText(kModemSettingsFile, ModemSettingsLine(settings));
  } catch (const IoError& e) {
    // An I/O error of the disk (57) would otherwise count as a modem error
    // and let the program go on with a truncated settings file.
    if (IsDeviceError(e.number())) throw IoError(err::kPathFileAccess, e.what());
    throw;
  }
}

void InstallDefaultModemSettings(const Folder& folder) {
  // Written as it is: a failure at start-up goes on to the caller unchanged.
  if (!folder.Exists(kModemSettingsFile))
    folder.WriteText(kModemSettingsFile, ModemSettingsLine(kDefaultModemSettings));
}

void CheckModemSettingsFile(const Folder& folder) { CheckReplacedFile(folder, kModemSettingsFile); }

std::string_view DialMethodText(std::string_view dial_command) { return dial_command == "ATDT" ? "TONE" : "PULSE"; }

}  // namespace orvan
