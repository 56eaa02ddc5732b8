#pragma once
// Runs the whole program on the headless console in a fresh folder, and
// reads what it left on screen and on disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_identity.h"
#include "cards/card_record.h"
#include "devices/dialer.h"
#include "devices/serial.h"
#include "files/files.h"
#include "shell/program.h"
#include "terminal/headless_console.h"
#include "tests/recording_printer.h"

namespace orvan::test {

// A whole file by its path; throws when it cannot be read or written.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);

// A new, empty folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
  void Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const;  // throws if missing
  bool Exists(std::string_view name) const;

 private:
  std::string path_;
};

// A serial port stand-in: records what was opened and sent.
class FakeSerialPorts : public SerialPorts {
 public:
  std::unique_ptr<SerialLine> Open(std::string_view device_string) override;

  std::vector<std::string> opened;  // device strings
  std::string sent;                 // every byte sent, CR included
  int closes = 0;
  int fail_open_with = 0;  // an error number to throw on open
  int fail_send_with = 0;  // an error number to throw on send
};

// Builds a card with the given text fields; dates default to 0.
CardRecord MakeCard(std::initializer_list<std::pair<int, std::string_view>> fields, int16_t month = 0, int16_t day = 0,
                    int16_t year = 0);
// The bytes of a card file holding `cards` in order.
std::string CardFileBytes(const std::vector<CardRecord>& cards);
// The records of a card file's bytes (a partial record at the end ignored).
std::vector<CardRecord> RecordsOf(std::string_view bytes);

// Gives the cards of the card file in `dir` their identities in its side
// file, as a first run of the program does.
void GiveIdentities(const TempDir& dir);
// The identities the side file in `dir` gives the cards of its card file,
// by last name (blanks trimmed), read without changing anything; a card
// the side file does not know is left out.
std::map<std::string, CardIdentity> IdentitiesByLastName(const TempDir& dir);

// Changes the card file in `dir` as the program does, its identities kept:
// loaded (under its lock), handed to `change` (which may change the cards in
// use and their count; a card it adds needs a RecNo of its own), and
// rewritten in one step.
void ChangeCardFile(const TempDir& dir, const std::function<void(CardTable& cards, int& count)>& change);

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

// A stand-in print spooler: an executable `lp` in `bin` with the given
// shell body.
void WriteLp(const TempDir& bin, const std::string& body);

// Sets (or with nullopt unsets) an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Screen checks that read like the screen tables: row, column, text and,
// where colour is the point, the colour of every cell of the text.
::testing::AssertionResult ShowsAt(const Screen& s, int row, int col, std::string_view text);
::testing::AssertionResult ShowsAt(const Screen& s, int row, int col, std::string_view text, Colour colour);

}  // namespace orvan::test
