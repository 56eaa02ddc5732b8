// The settings-file readers (FILE-NUM.DAT, L-MARGIN.DAT, TEL-OPT.DAT), the
// number reader and pictures, the line input and its parsers, and the print
// and telephone commands over fuzzed settings files.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "cards/card_file.h"
#include "devices/modem_settings.h"
#include "devices/serial_device_string.h"
#include "files/io_error.h"
#include "fuzz/fuzz_support.h"
#include "print/margin_file.h"
#include "telephone/dial_line.h"
#include "text/text_format.h"
#include "ui/line_input.h"

using namespace orvan;

namespace {

bool Plain(const std::string& s) { return s.find_first_of("\"\r\n") == std::string::npos; }

void Settings(int mode, const std::string& text) {
  fuzz::ClearScratch();
  Folder folder(fuzz::ScratchFolder());
  try {
    switch (mode) {
      case 0:
        fuzz::WriteFile("FILE-NUM.DAT", text);
        (void)ReadCardCounter(folder);
        break;
      case 1:
        fuzz::WriteFile("L-MARGIN.DAT", text);
        (void)ReadLeftMargin(folder);
        break;
      case 2: {
        fuzz::WriteFile("TEL-OPT.DAT", text);
        const ModemSettings s = ReadModemSettings(folder);
        (void)DeviceString(s.ComPort, s.BaudRate);
        // What the set-up dialogue writes reads back the same.
        if (Plain(s.ComPort) && Plain(s.BaudRate) && Plain(s.DialCommand) &&
            !(ParseModemSettings(ModemSettingsLine(s)) == s))
          fuzz::Fail("TEL-OPT.DAT does not read back what was written");
        break;
      }
    }
  } catch (const IoError&) {
    // A file error is the error trap's to report.
  }
}

void Parsers(int mode, const std::string& text) {
  switch (mode) {
    case 3:
      if (auto v = ParseIntegerEntry(text))
        if (ParseIntegerEntry(NumberForm(*v)) != v) fuzz::Fail("a number entry does not read back");
      break;
    case 4:
      (void)ParseItemEntry(text);
      break;
    case 5: {
      const double v = ReadNumber(text);
      (void)RoundToInt16(v);
      const long n = RoundHalfEvenClamped(v);
      for (const char* picture : {"#,###", "##_-", "##"})
        if (FitPictureNumber(n, picture).size() != PictureNumber(0, picture).size())
          fuzz::Fail("a fitted picture changed its width");
      break;
    }
  }
}

void LineInput(int mode, const std::string& keys) {
  HeadlessConsole con;
  fuzz::AddKeys(con, keys);
  try {
    if (mode == 6)
      (void)InputInteger(con);
    else
      (void)InputItem(con);
  } catch (const KeysExhausted&) {
  }
}

// Start-up, then the print menu and the telephone screen with the fuzzer's
// margin and modem settings files and keys.
void Commands(const std::string& margin, const std::string& modem, const std::string& keys) {
  fuzz::ClearScratch();
  CardRecord c = CardRecord::Blank();
  c.SetText(kLastName, "ADAMS");
  c.SetText(kHomePhone, "555-123-4567");
  fuzz::WriteFile("DBASE-01.REC", std::string(reinterpret_cast<const char*>(c.bytes.data()), kRecordSize));
  fuzz::WriteFile("L-MARGIN.DAT", margin);
  fuzz::WriteFile("TEL-OPT.DAT", modem);
  HeadlessConsole con;
  con.AddText(" S ");
  fuzz::AddKeys(con, keys);
  Folder folder(fuzz::ScratchFolder());
  RecordingPrinter printer;
  fuzz::NullSerialPorts serial;
  Program p(con, folder, printer, serial);
  fuzz::CheckAtBrowseWaits(con, p);
  try {
    (void)p.Run();  // a bad settings file may end the program through the trap
  } catch (const KeysExhausted&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int mode = in.ConsumeIntegralInRange(0, 8);
  if (mode <= 2) {
    Settings(mode, in.ConsumeRemainingBytesAsString());
  } else if (mode <= 5) {
    Parsers(mode, in.ConsumeRemainingBytesAsString());
  } else if (mode <= 7) {
    LineInput(mode, in.ConsumeRemainingBytesAsString());
  } else {
    const std::string margin = in.ConsumeRandomLengthString(64);
    const std::string modem = in.ConsumeRandomLengthString(128);
    Commands(margin, modem, in.ConsumeRemainingBytesAsString());
  }
  return 0;
}
