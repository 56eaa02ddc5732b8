// A key stream driving the whole program over a small card file; the state
// is checked at every wait of the browse loop and after the exit rewrite.
#include <cstdint>
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "files/io_error.h"
#include "fuzz/fuzz_support.h"
#include "trap/error_trap.h"

using namespace orvan;

namespace {
// Builds four records in name order, with phone numbers ending in 4000 to 4003 and birth months 1
// to 4. RecNo is left as Blank sets it.
std::string SmallCardFile() {
  std::string out;
  const char* names[] = {"ADAMS", "BAKER", "CLARK", "DAVIS"};
  for (int i = 0; i < 4; ++i) {
    CardRecord c = CardRecord::Blank();
    c.SetText(kLastName, names[i]);
    c.SetText(kHomePhone, "555-123-400" + std::to_string(i));
    // ADAMS and CLARK get Y, BAKER and DAVIS get X, so each code is shared by two cards.
    c.SetText(kCode, i % 2 ? "X" : "Y");
    c.SetDate(kBirthMonth, static_cast<int16_t>(i + 1));
    out.append(reinterpret_cast<const char*>(c.bytes.data()), kRecordSize);
  }
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string start = SmallCardFile();
  // The run may rewrite the card file, so each input starts from an emptied folder and the same
  // four cards; otherwise its result would depend on the inputs before it.
  fuzz::ClearScratch();
  fuzz::WriteFile("DBASE-01.REC", start);
  HeadlessConsole con;
  con.AddText(" S ");
  fuzz::AddKeys(con, std::string_view(reinterpret_cast<const char*>(data), size));
  Folder folder(fuzz::ScratchFolder());
  RecordingPrinter printer;
  fuzz::NullSerialPorts serial;
  Program p(con, folder, printer, serial);
  fuzz::CheckAtBrowseWaits(con, p);
  // Running out of keys is a normal end here, as the input may stop anywhere. The rewrite is then
  // not checked, only the browse waits passed so far. An IoError is a failure.
  try {
    const int status = p.Run();
    if (status != 0) fuzz::Fail("status " + std::to_string(status) + " with a sound disk");
    const std::string after = fuzz::ReadFile("DBASE-01.REC");
    // The expected length comes from the deck as the keys left it, not from the four cards at the
    // start.
    fuzz::CheckRewrite(p, after);
  } catch (const KeysExhausted&) {
  } catch (const IoError& e) {
    fuzz::Fail(std::string("IoError: ") + e.what());
  }
  return 0;
}
