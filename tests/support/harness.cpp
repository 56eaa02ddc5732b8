/*
 * Builds a fresh program for each run and turns running out of queued keys into nullopt, leaving
 * the program alive to be inspected.
 */
#include "tests/support/harness.h"

namespace orvan::test {

void AddStartKeys(HeadlessConsole& con) { con.AddText(" S "); }

void AddCardKeys(HeadlessConsole& con, std::string_view last_name) {
  con.AddText("A\t\t");
  con.AddText(last_name);
  con.AddText("\r");
}

Session::Session() = default;

Session::Session(const std::vector<CardRecord>& cards) : Session() { dir.Write("DBASE-01.REC", CardFileBytes(cards)); }

std::optional<int> Session::Run() {
  // The old program must go first, as it was built on the Folder replaced next.
  program_.reset();
  folder_ = std::make_unique<Folder>(dir.path());
  program_ = std::make_unique<Program>(con, *folder_, printer, serial);
  program_->dialer = dialer;
  try {
    return program_->Run();
  } catch (const KeysExhausted&) {
    return std::nullopt;
  }
}

}  // namespace orvan::test
