// The card-file loader: start-up on a DBASE-01.REC of the fuzzer's bytes,
// a few browse keys, then the exit rewrite.
#include <cstdint>
#include <string>

#include "cards/card_record.h"
#include "files/io_error.h"
#include "fuzz/fuzz_support.h"

using namespace orvan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  fuzz::ClearScratch();
  fuzz::WriteFile("DBASE-01.REC", file);
  HeadlessConsole con;
  con.AddText(" S ");
  for (uint8_t scan : {keys::kDown, keys::kEnd, keys::kPgUp, keys::kPgDn, keys::kUp, keys::kHome})
    con.AddKey(Key::Ext(scan));
  con.AddText("\x1b  ");  // the exit; the farewell's key; a spare one
  Folder folder(fuzz::ScratchFolder());
  RecordingPrinter printer;
  fuzz::NullSerialPorts serial;
  Program p(con, folder, printer, serial);
  fuzz::CheckAtBrowseWaits(con, p);
  const size_t records = size / kRecordSize;
  try {
    const int status = p.Run();
    const std::string after = fuzz::ReadFile("DBASE-01.REC");
    if (status == 0) {
      // The exit rewrite: exactly the cards in use, in memory order.
      fuzz::CheckRewrite(p, after);
      if (p.deck.CardCount() != static_cast<int>(records)) fuzz::Fail("cards were lost at load");
    } else {
      // Only a file too large for the card table ends the program, unchanged.
      if (records <= 126) fuzz::Fail("status " + std::to_string(status));
      if (after != file) fuzz::Fail("a refused card file was changed");
    }
  } catch (const KeysExhausted&) {
    fuzz::Fail("the program wanted more keys");
  } catch (const IoError& e) {
    fuzz::Fail(std::string("IoError: ") + e.what());
  }
  return 0;
}
