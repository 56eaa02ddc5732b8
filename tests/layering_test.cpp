// The layers of LAYERS hold in the sources: no file of a folder includes a
// header of its own layer's neighbours or of a layer above, its tests and
// their helpers included; no program file includes a test helper; a
// folder's tests use only the helpers of tests/ that stay on or below the
// folder's layer, and never run the whole program. ncurses is known to the
// terminal folder alone, cairo and fontconfig to the paper folder.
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

bool IsSource(const fs::path& p) { return p.extension() == ".cpp" || p.extension() == ".h"; }
bool IsTest(const fs::path& p) { return p.filename().string().find("_test.") != std::string::npos; }
bool IsHelper(const fs::path& p) { return p.parent_path().filename() == "testing"; }
std::string FolderOf(const std::string& header) { return header.substr(0, header.find('/')); }

// The sources of a folder of LAYERS: its own and its tests' helpers.
std::vector<fs::path> SourcesOf(const std::string& folder) {
  std::vector<fs::path> out;
  for (const fs::path& dir : {kSource / folder, kSource / folder / "testing"}) {
    if (!fs::is_directory(dir)) continue;
    for (const auto& f : fs::directory_iterator(dir))
      if (IsSource(f.path())) out.push_back(f.path());
  }
  return out;
}

std::string Name(const fs::path& p) { return fs::relative(p, kSource).string(); }

// The folders of the program a header of tests/ reaches, through the other
// headers of tests/ it includes.
std::set<std::string> FoldersReached(const std::string& header, const std::map<std::string, int>& level,
                                     std::set<std::string>& seen) {
  std::set<std::string> out;
  if (!seen.insert(header).second) return out;
  for (const Include& inc : IncludesOf(kSource / header)) {
    if (!inc.quoted) continue;
    const std::string used = FolderOf(inc.header);
    if (used == "tests") {
      for (const std::string& f : FoldersReached(inc.header, level, seen)) out.insert(f);
    } else if (level.count(used)) {
      out.insert(used);
    }
  }
  return out;
}

TEST(Layering, EveryCodeFolderIsALayer) {
  const auto level = ReadLayers();
  ASSERT_GE(level.size(), 5u) << "LAYERS unreadable";
  const std::set<std::string> not_program = {"tests", "fuzz", "bench", "build", "cmake", "man", "scripts"};
  for (const auto& entry : fs::directory_iterator(kSource)) {
    const std::string folder = entry.path().filename().string();
    if (!entry.is_directory() || folder[0] == '.' || not_program.count(folder)) continue;
    bool has_code = false;
    for (const auto& f : fs::directory_iterator(entry.path()))
      has_code = has_code || (IsSource(f.path()) && !IsTest(f.path()));
    if (has_code) {
      EXPECT_TRUE(level.count(folder)) << folder << "/ holds code but is not in LAYERS";
    }
  }
}

TEST(Layering, NoFileIncludesUpwardOrSideways) {
  const auto level = ReadLayers();
  int files = 0, tests = 0;
  for (const auto& [folder, own] : level) {
    ASSERT_TRUE(fs::is_directory(kSource / folder)) << folder << "/ in LAYERS does not exist";
    for (const fs::path& f : SourcesOf(folder)) {
      ++files;
      const bool for_tests = IsTest(f) || IsHelper(f);
      tests += for_tests;
      for (const Include& inc : IncludesOf(f)) {
        if (!inc.quoted) continue;
        const std::string used = FolderOf(inc.header);
        if (used == "tests") {
          // A helper of tests/: for tests only, and only if what it
          // reaches is on or below this layer.
          EXPECT_TRUE(for_tests) << Name(f) << " includes the test helper " << inc.header;
          EXPECT_NE(inc.header, "tests/support/harness.h")
              << Name(f) << " runs the whole program: its tests belong in tests/";
          std::set<std::string> seen;
          for (const std::string& reached : FoldersReached(inc.header, level, seen))
            EXPECT_TRUE(reached == folder || level.at(reached) < own)
                << Name(f) << " includes " << inc.header << ", which needs " << reached
                << "/: it is not on a lower line of LAYERS";
          continue;
        }
        EXPECT_TRUE(for_tests || inc.header.find("/testing/") == std::string::npos)
            << Name(f) << " includes the test helper " << inc.header;
        if (used == folder) continue;
        const auto it = level.find(used);
        if (it == level.end()) {
          ADD_FAILURE() << Name(f) << " includes " << inc.header << ", from no layer of the program";
        } else {
          EXPECT_LT(it->second, own) << Name(f) << " includes " << inc.header << ": " << used
                                     << "/ is not on a lower line of LAYERS";
        }
      }
    }
  }
  EXPECT_GT(files, 20) << "the folders of LAYERS hold no sources";
  EXPECT_GT(tests, 20) << "the folders of LAYERS hold no tests";
}

TEST(Layering, OnlyTheTerminalFolderKnowsNcurses) {
  const std::set<std::string> kCursesHeaders = {"curses.h", "ncurses.h",       "ncursesw/curses.h",
                                                "term.h",   "ncursesw/term.h", "termcap.h"};
  for (const auto& [folder, own] : ReadLayers()) {
    if (folder == "terminal") continue;
    for (const fs::path& f : SourcesOf(folder))
      for (const Include& inc : IncludesOf(f))
        EXPECT_FALSE(kCursesHeaders.count(inc.header)) << Name(f) << " includes " << inc.header;
  }
}

// cairo and fontconfig are shared libraries of orvan-cards alone: the
// program itself links statically and never loads them.
TEST(Layering, OnlyThePaperFolderKnowsCairoAndFontconfig) {
  for (const auto& [folder, own] : ReadLayers()) {
    if (folder == "paper") continue;
    for (const fs::path& f : SourcesOf(folder))
      for (const Include& inc : IncludesOf(f))
        EXPECT_TRUE(inc.header.rfind("cairo", 0) != 0 && inc.header.rfind("fontconfig/", 0) != 0)
            << Name(f) << " includes " << inc.header;
  }
}

}  // namespace
