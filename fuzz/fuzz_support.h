#pragma once
// What the fuzz targets that run the whole program share: one scratch folder
// per process (in memory where the machine has /dev/shm), a serial port that
// accepts everything, and the checks of the program's state at a wait of the
// browse loop.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/serial.h"
#include "devices/testing/recording_printer.h"
#include "files/files.h"
#include "fuzz/fuzz_check.h"
#include "shell/program.h"
#include "terminal/headless_console.h"

namespace orvan::fuzz {

// A scratch folder, the same one for the whole fuzzing process.
const std::string& ScratchFolder();
void ClearScratch();  // removes everything in it
void WriteFile(const std::string& name, std::string_view bytes);
std::string ReadFile(const std::string& name);

class NullSerialPorts : public SerialPorts {
 public:
  std::unique_ptr<SerialLine> Open(std::string_view device_string) override;
};

// Turns fuzzer bytes into keys: 0 followed by a byte is the extended key of
// that scan code, any other byte an ordinary key.
void AddKeys(HeadlessConsole& con, std::string_view bytes);

// Aborts with a message when the state breaks a rule that holds at every
// wait of the browse loop (see fuzz_support.cpp).
void CheckBrowseState(const Program& p, const std::string& card_file);
// Runs CheckBrowseState, against the card file on disk, at each wait of the
// browse loop: the waits where the card screen shows its select help, which
// no command shows while it waits for a key of its own.
void CheckAtBrowseWaits(HeadlessConsole& con, const Program& p);
// After an orderly end: the card file holds exactly the cards in use, in
// memory order.
void CheckRewrite(const Program& p, const std::string& card_file);

}  // namespace orvan::fuzz
