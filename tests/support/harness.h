#pragma once
// Runs the whole program on the headless console in a fresh folder, and
// reads what it left on screen and on disk. For the whole-program tests of
// tests/; a layer's own tests use the helpers this header gathers (its
// folder's testing/ and the layer-free ones beside this one) without it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cards/card_record.h"
#include "cards/testing/card_fixtures.h"
#include "cards/testing/card_folder.h"
#include "devices/dialer.h"
#include "devices/testing/fake_serial_ports.h"
#include "devices/testing/recording_printer.h"
#include "files/files.h"
#include "shell/program.h"
#include "terminal/headless_console.h"
#include "terminal/testing/screen_checks.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace orvan::test {

// The keys that take a run from start-up to the card screen: a key at the
// splash screen, S, a key at the shareware notice.
void AddStartKeys(HeadlessConsole& con);
// The keys of an A command that types only a last name: A, TAB past the two
// phone fields, the name, Enter.
void AddCardKeys(HeadlessConsole& con, std::string_view last_name);

// One run of the program in a folder of its own.
class Session {
 public:
  Session();
  // Starts with a card file holding these cards.
  explicit Session(const std::vector<CardRecord>& cards);

  TempDir dir;
  HeadlessConsole con;
  RecordingPrinter printer;
  FakeSerialPorts serial;
  Dialer* dialer = nullptr;  // handed to the program as its phone handler

  // Runs the program. Returns its exit status when it ended, nullopt when
  // it was waiting for a key the list did not have (the state at that
  // moment can then be read from program() and screen()).
  std::optional<int> Run();
  Program& program() { return *program_; }
  const Screen& screen() const { return con.screen(); }

 private:
  std::unique_ptr<Folder> folder_;
  std::unique_ptr<Program> program_;
};

}  // namespace orvan::test
