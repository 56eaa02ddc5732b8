// The layers of LAYERS hold in the sources: no production file includes a
// header of its own layer's neighbours or of a layer above, and ncurses is
// known to the terminal folder alone, cairo and fontconfig to the paper
// folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = ORVAN_SOURCE_DIR;

// Folder name -> its line in LAYERS, from 0 at the bottom.
std::map<std::string, int> ReadLayers() {
  std::ifstream in(kSource / "LAYERS");
  std::map<std::string, int> level;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    for (std::string folder; words >> folder;) level[folder] = n;
    ++n;
  }
  return level;
}

struct Include {
  std::string header;  // as written between the quotes or brackets
  bool quoted;
};

std::vector<Include> IncludesOf(const fs::path& file) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::ifstream in(file);
  std::vector<Include> out;
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, kInclude)) out.push_back({m[2], m[1] == "\""});
  return out;
}

bool IsProductionSource(const fs::path& p) {
  const std::string name = p.filename().string();
  const std::string ext = p.extension().string();
  return (ext == ".cpp" || ext == ".h") && name.find("_test.") == std::string::npos;
}

TEST(Layering, EveryCodeFolderIsALayer) {
  const auto level = ReadLayers();
  ASSERT_GE(level.size(), 5u) << "LAYERS unreadable";
  const std::set<std::string> not_program = {"tests", "fuzz", "bench", "build", "cmake", "man", "scripts"};
  for (const auto& entry : fs::directory_iterator(kSource)) {
    const std::string folder = entry.path().filename().string();
    if (!entry.is_directory() || folder[0] == '.' || not_program.count(folder)) continue;
    bool has_code = false;
    for (const auto& f : fs::directory_iterator(entry.path())) has_code = has_code || IsProductionSource(f.path());
    if (has_code) {
      EXPECT_TRUE(level.count(folder)) << folder << "/ holds code but is not in LAYERS";
    }
  }
}

TEST(Layering, NoFileIncludesUpwardOrSideways) {
  const auto level = ReadLayers();
  int files = 0;
  for (const auto& [folder, own] : level) {
    ASSERT_TRUE(fs::is_directory(kSource / folder)) << folder << "/ in LAYERS does not exist";
    for (const auto& f : fs::directory_iterator(kSource / folder)) {
      if (!IsProductionSource(f.path())) continue;
      ++files;
      for (const Include& inc : IncludesOf(f.path())) {
        if (!inc.quoted) continue;
        const std::string used = inc.header.substr(0, inc.header.find('/'));
        if (used == folder) continue;
        const auto it = level.find(used);
        if (it == level.end()) {
          ADD_FAILURE() << folder << "/" << f.path().filename().string() << " includes " << inc.header
                        << ", from no layer of the program";
        } else {
          EXPECT_LT(it->second, own) << folder << "/" << f.path().filename().string() << " includes " << inc.header
                                     << ": " << used << "/ is not on a lower line of LAYERS";
        }
      }
    }
  }
  EXPECT_GT(files, 20) << "the folders of LAYERS hold no sources";
}

TEST(Layering, OnlyTheTerminalFolderKnowsNcurses) {
  const std::set<std::string> kCursesHeaders = {"curses.h", "ncurses.h",       "ncursesw/curses.h",
                                                "term.h",   "ncursesw/term.h", "termcap.h"};
  for (const auto& [folder, own] : ReadLayers()) {
    if (folder == "terminal") continue;
    for (const auto& f : fs::directory_iterator(kSource / folder))
      for (const Include& inc : IncludesOf(f.path()))
        EXPECT_FALSE(kCursesHeaders.count(inc.header))
            << folder << "/" << f.path().filename().string() << " includes " << inc.header;
  }
}

// cairo and fontconfig are shared libraries of orvan-cards alone: the
// program itself links statically and never loads them.
TEST(Layering, OnlyThePaperFolderKnowsCairoAndFontconfig) {
  for (const auto& [folder, own] : ReadLayers()) {
    if (folder == "paper") continue;
    for (const auto& f : fs::directory_iterator(kSource / folder))
      for (const Include& inc : IncludesOf(f.path()))
        EXPECT_TRUE(inc.header.rfind("cairo", 0) != 0 && inc.header.rfind("fontconfig/", 0) != 0)
            << folder << "/" << f.path().filename().string() << " includes " << inc.header;
  }
}

}  // namespace
