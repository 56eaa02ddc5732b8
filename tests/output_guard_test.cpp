// An output file (-o of labels, book and export) never lands on a file of a
// card folder, named directly or reached through a link, and is written
// through a temporary of its own that replaces no file of the user's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cards/card_folder_files.h"
#include "verbs/command.h"
#include "files/io_error.h"
#include "tests/support/harness.h"
#include "tests/support/writing_runs.h"

namespace orvan::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string err;
};

Outcome Cards(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"--dir", dir.path()});
  std::ostringstream out, err;
  const int status = verbs::RunCommand(args, out, err);
  return {status, err.str()};
}

// Each path of orvan-cards that writes -o FILE.
const std::vector<std::vector<std::string>>& OutputVerbs() {
  static const std::vector<std::vector<std::string>> verbs = {
      {"labels"}, {"book"}, {"export"}, {"export", "--format", "csv"}};
  return verbs;
}

// Every file under the folders, with its bytes (a link as where it points).
std::map<std::string, std::string> Contents(const std::vector<const TempDir*>& dirs) {
  std::map<std::string, std::string> all;
  for (const TempDir* d : dirs)
    for (const auto& e : fs::directory_iterator(d->path()))
      all[e.path()] = e.is_symlink() ? "-> " + fs::read_symlink(e.path()).string() : ReadFile(e.path());
  return all;
}

TEST(OutputGuard, NoOutputReplacesAFileOfACardFolder) {
  // A card folder holding every file of a card folder; a second one holding
  // only its card file; a folder of the user's for the links.
  TempDir cards, bare, user;
  const std::string card_file = CardFileBytes({MakeCard({{kLastName, "SMITH"}, {kHomeAddress, "1 MAIN ST"}})});
  for (const std::string& name : CardFolderFiles()) cards.Write(name, "the file " + name);
  cards.Write("DBASE-01.REC", card_file);
  bare.Write("DBASE-01.REC", card_file);
  struct Way {
    const char* what;
    std::function<std::string(const std::string& name)> path;  // the -o for a file of the folder
  };
  int made = 0;
  const Way ways[] = {
      {"by its name", [&](const std::string& n) { return cards.File(n); }},
      {"through a symbolic link",
       [&](const std::string& n) {
         std::string link = user.File("link" + std::to_string(++made));
         fs::create_symlink(cards.File(n), link);
         return link;
       }},
      {"through a hard link",
       [&](const std::string& n) {
         std::string link = user.File("hard" + std::to_string(++made));
         fs::create_hard_link(cards.File(n), link);
         return link;
       }},
      {"not made yet, in another card folder", [&](const std::string& n) { return bare.File(n); }},
      {"not made yet, through a link into another card folder",
       [&](const std::string& n) {
         std::string link = user.File("dangling" + std::to_string(++made));
         fs::create_symlink("../" + fs::path(bare.path()).filename().string() + "/" + n, link);
         return link;
       }},
  };
  for (const Way& way : ways) {
    for (const std::string& name : CardFolderFiles()) {
      const std::string path = way.path(name);
      const auto before = Contents({&cards, &bare, &user});
      for (const std::vector<std::string>& verb : OutputVerbs()) {
        SCOPED_TRACE(std::string(way.what) + ": " + verb[0] + " -o " + name);
        std::vector<std::string> args = verb;
        args.insert(args.end(), {"-o", path});
        const Outcome r = Cards(cards, args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(name == "DBASE-01.REC" ? "is the card file itself" : "of the card folder"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(Contents({&cards, &bare, &user}), before);
      }
    }
  }
  // A file of that name outside any card folder is the user's to choose.
  TempDir other;
  EXPECT_EQ(Cards(cards, {"labels", "-o", other.File("L-MARGIN.DAT")}).status, 0);
  EXPECT_EQ(ReadFile(other.File("L-MARGIN.DAT")).substr(0, 5), "%PDF-");
}

// Whatever file a run of either program leaves in its card folder (other
// than the outputs it was told to write), an output may not replace: the
// guard knows every file there is, a new side file included.
TEST(OutputGuard, KnowsEveryFileTheProgramsKeepInTheCardFolder) {
  for (const WritingRun& r : WritingRuns()) {
    SCOPED_TRACE(r.what);
    Session s;
    TempDir in;
    WriteRunInput(in);
    r.setup(s.dir);
    r.run(s, in);
    for (const auto& e : fs::directory_iterator(s.dir.path())) {
      const std::string name = e.path().filename();
      if (std::find(r.outputs.begin(), r.outputs.end(), name) != r.outputs.end()) continue;
      EXPECT_THROW(RefuseCardFolderFile(e.path(), s.dir.path()), IoError) << name;
      // And the temporary of its write in one step (the card file's is
      // R-Z-FILE.TMP).
      const std::string temp = name == "DBASE-01.REC" ? "R-Z-FILE.TMP" : name + "~";
      EXPECT_THROW(RefuseCardFolderFile(s.dir.File(temp), s.dir.path()), IoError) << temp;
    }
  }
}

// The new output goes through a temporary name no file had: the user's own
// X~ stays, and nothing is left beside the output.
TEST(OutputGuard, AnOutputLeavesEveryOtherFileOfItsFolderAlone) {
  TempDir cards, user;
  cards.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "SMITH"}, {kHomeAddress, "1 MAIN ST"}})}));
  for (const std::vector<std::string>& verb : OutputVerbs()) {
    SCOPED_TRACE(verb[0]);
    user.Write("X", "old");
    user.Write("X~", "the user's backup");
    user.Write(".X~", "a hidden file");
    const std::vector<std::string> before = {".X~", "X", "X~"};
    std::vector<std::string> args = verb;
    args.insert(args.end(), {"-o", user.File("X")});
    const Outcome r = Cards(cards, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(user.Read("X"), "old");
    EXPECT_EQ(user.Read("X~"), "the user's backup");
    EXPECT_EQ(user.Read(".X~"), "a hidden file");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(user.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, before);
  }
  // Through a link the file it names is written, and the link stays one.
  user.Write("target.pdf", "old");
  fs::create_symlink("target.pdf", user.File("link.pdf"));
  EXPECT_EQ(Cards(cards, {"labels", "-o", user.File("link.pdf")}).status, 0);
  EXPECT_TRUE(fs::is_symlink(user.File("link.pdf")));
  EXPECT_EQ(user.Read("target.pdf").substr(0, 5), "%PDF-");
  // A device takes the bytes as it is, never replaced by a file.
  EXPECT_EQ(Cards(cards, {"export", "-o", "/dev/null"}).status, 0);
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace
}  // namespace orvan::test
