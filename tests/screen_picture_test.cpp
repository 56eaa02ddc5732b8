// Whole runs of the program on every terminal of the picture tests, through
// every screen and across changes of the window's size: after every frame
// the emulated terminal shows exactly the screen value.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "print/testing/print_cards.h"
#include "shell/program.h"
#include "terminal/testing/terminal_picture.h"
#include "tests/support/harness.h"

namespace orvan::test {
namespace {

bool ShowsAnywhere(const Screen& s, std::string_view text) {
  for (int r = 1; r <= kRows; ++r)
    if (s.RowText(r).find(text) != std::string::npos) return true;
  return false;
}

// The screens a run passes, each told by what it shows.
struct Landmark {
  const char* name;
  bool (*shows)(const Screen&);
};
constexpr Landmark kLandmarks[] = {
    {"splash", [](const Screen& s) { return ShowsAnywhere(s, "V U D I D O R A"); }},
    {"start-up prompt", [](const Screen& s) { return ShowsAnywhere(s, "(S = START NOW"); }},
    {"notice",
     [](const Screen& s) {
       return s.Text(23, 35, 12) == " (SPACE BAR)" && !ShowsAnywhere(s, "I N F O R M A T I O N");
     }},
    {"information", [](const Screen& s) { return ShowsAnywhere(s, "I N F O R M A T I O N"); }},
    {"card screen", [](const Screen& s) { return ShowsAnywhere(s, "TO SELECT A CARD:"); }},
    {"editor, adding", [](const Screen& s) { return ShowsAnywhere(s, "ORVAN MODE:  ADD A NEW CARD"); }},
    {"editor, editing", [](const Screen& s) { return ShowsAnywhere(s, "ORVAN MODE:  EDITING A CARD"); }},
    {"delete", [](const Screen& s) { return ShowsAnywhere(s, "ORVAN MODE: DELETING A CARD"); }},
    {"locate", [](const Screen& s) { return ShowsAnywhere(s, "ORVAN MODE: LOCATING A CARD"); }},
    {"locate, no match", [](const Screen& s) { return ShowsAnywhere(s, "CAN NOT LOCATE A MATCH"); }},
    {"sort", [](const Screen& s) { return ShowsAnywhere(s, "ORVAN MODE:  SORT A FIELD"); }},
    {"print menu", [](const Screen& s) { return ShowsAnywhere(s, "ORVAN MODE:  PRINT INFO"); }},
    {"printer prompt", [](const Screen& s) { return ShowsAnywhere(s, "MAKE SURE YOUR PRINTER IS ON LINE"); }},
    {"margin prompt", [](const Screen& s) { return ShowsAnywhere(s, "ENTER NEW LEFT MARGIN:"); }},
    {"telephone", [](const Screen& s) { return ShowsAnywhere(s, "ORVAN MODE:   TELEPHONE"); }},
    {"modem set-up", [](const Screen& s) { return ShowsAnywhere(s, "PLEASE ENTER THE FOLLOWING INFORMATION"); }},
    {"dialling", [](const Screen& s) { return ShowsAnywhere(s, "YOU HAVE REQUESTED A SYSTEM ASSISTED CALL TO"); }},
    {"disconnect", [](const Screen& s) { return ShowsAnywhere(s, "MODEM DISCONNECT INSTRUCTIONS"); }},
    {"device box", [](const Screen& s) { return ShowsAnywhere(s, "UNABLE TO MAKE CALL"); }},
    {"memory box", [](const Screen& s) { return ShowsAnywhere(s, " NOT ENOUGH MEMORY "); }},
    {"farewell", [](const Screen& s) { return ShowsAnywhere(s, "T H E   E N D"); }},
};

// The program's console on an emulated terminal: every frame the terminal
// console would send (at each wait for a key and before each sound) goes
// through the program's display into the emulator and is checked.
class PictureConsole : public HeadlessConsole {
 public:
  explicit PictureConsole(const TerminalCaps& caps) : term_(caps) {}

  Key WaitKey() override {
    Frame();
    return HeadlessConsole::WaitKey();
  }
  void PlayTones(std::span<const Tone> tones) override {
    Frame();
    HeadlessConsole::PlayTones(tones);
  }
  void Beep() override {
    Frame();
    HeadlessConsole::Beep();
  }

  // After the frame of the n-th wait or sound (from 0) the window passes
  // through these sizes (rows, columns), showing a frame at each, before
  // the program goes on.
  std::map<int, std::vector<std::pair<int, int>>> resizes;

  int frames = 0;
  int wrong_frames = 0;
  int notices = 0;
  std::string first_wrong;
  std::set<std::string> seen;

 private:
  void Show() {
    const std::string what_is_wrong = term_.Frame(screen());
    ++frames;
    if (!what_is_wrong.empty() && ++wrong_frames == 1)
      first_wrong = "frame " + std::to_string(frames) + ":\n" + what_is_wrong;
  }
  void Frame() {
    Show();
    for (const Landmark& l : kLandmarks)
      if (l.shows(screen())) seen.insert(l.name);
    for (const auto& [rows, cols] : resizes[waits_++]) {
      term_.Resize(rows, cols);
      notices += rows < kRows || cols < kCols;
      Show();
    }
  }

  int waits_ = 0;

  PicturedTerminal term_;
};

struct Script {
  const char* name;
  std::vector<CardRecord> cards;
  std::function<void(HeadlessConsole&)> keys;
  std::vector<int> failing_lines;  // printed lines that fail
};

CardRecord AnnLee() {
  return MakeCard({{kLastName, "LEE"}, {kFirstName, "ANN"}, {kHomePhone, "212-555-0100"}, {kCode, "AL"}}, 3, 14, 61);
}

std::vector<Script> Scripts() {
  return {
      {"a tour of every command",
       {JohnSmith(), AnnLee()},
       [](HeadlessConsole& con) {
         con.AddText(" I  ");  // splash, information first, notice, information
         for (uint8_t k : {keys::kDown, keys::kUp, keys::kEnd, keys::kHome, keys::kPgDn}) con.AddKey(Key::Ext(k));
         con.AddText("A\t\tJONES\tMARY\r");
         con.AddText("E\t\t\t\tX");
         for (uint8_t k : {keys::kIns, keys::kLeft, keys::kDel, keys::kRight}) con.AddKey(Key::Ext(k));
         con.AddText("Q\r");
         con.AddText("L\t\t\tSMITH\r");
         con.AddText("L\t\t\tNOBODY\r");
         con.AddText("S\t\t\r");
         con.AddText("PH RW");  // a label, the margin, a key that is no number
         con.AddText("\r3\rL E");
         con.AddText("TS12400\rTHA ");  // the set-up, then a local call and the key at the end
         con.AddText("Dy");
         con.AddText("\x1b ");  // the exit rewrite and the farewell
       },
       {}},
      {"a printer that fails",
       {JohnSmith()},
       [](HeadlessConsole& con) {
         con.AddText(" S ");
         con.AddText("PH  E\x1b ");
       },
       {1}},
      {"a card file too large",
       std::vector<CardRecord>(127, MakeCard({})),
       [](HeadlessConsole& con) { con.AddText("  "); },
       {}},
  };
}

struct RunResult {
  int frames = 0, wrong_frames = 0, notices = 0;
  std::string first_wrong;
  std::set<std::string> seen;
};

RunResult RunOn(const TerminalCaps& caps, const Script& script) {
  Session s(script.cards);
  PictureConsole con(caps);
  script.keys(con);
  // Smaller, larger, one column short, one row short, and back.
  con.resizes[2] = {{20, 60}, {30, 100}};
  con.resizes[12] = {{25, 79}, {25, 80}};
  con.resizes[30] = {{24, 80}, {40, 132}, {25, 80}};
  RecordingPrinter printer;
  printer.failing_lines = script.failing_lines;
  Folder folder(s.dir.path());
  Program program(con, folder, printer, s.serial);
  try {
    program.Run();
  } catch (const KeysExhausted&) {
    ADD_FAILURE() << script.name << ": the run waited for a key the script did not give";
  }
  return {con.frames, con.wrong_frames, con.notices, con.first_wrong, con.seen};
}

TEST(ScreenPicture, EveryFrameOfEveryScreenOnEveryTerminal) {
  const std::vector<Script> scripts = Scripts();
  for (const TerminalKind& kind : TerminalKinds()) {
    SCOPED_TRACE(std::string(kind.name));
    const auto caps = CapsFor(kind);
    ASSERT_TRUE(caps) << "no terminfo entry " << kind.entry;
    std::set<std::string> seen;
    int wrong = 0, notices = 0;
    for (const Script& script : scripts) {
      const RunResult r = RunOn(*caps, script);
      EXPECT_EQ(r.wrong_frames, 0) << kind.name << ", " << script.name << ": " << r.wrong_frames << " of " << r.frames
                                   << " frames wrong; the first:\n"
                                   << r.first_wrong;
      wrong += r.wrong_frames;
      notices += r.notices;
      seen.insert(r.seen.begin(), r.seen.end());
    }
    if (wrong > 0) std::printf("[picture] %s: %d wrong frames\n", std::string(kind.name).c_str(), wrong);
    for (const Landmark& l : kLandmarks) EXPECT_TRUE(seen.count(l.name)) << "no run showed the " << l.name;
    EXPECT_GE(notices, 3) << "the size notice";
  }
}

}  // namespace
}  // namespace orvan::test
