/*
 * Runs pdftotext, qpdf and pdffonts through the shell and turns their printed output into words
 * with boxes, a verdict and font names. Each reader quotes the path with ShellQuote and collects
 * the output with RunShell, so the results depend on the layout in which those tools print.
 */
#include "tests/support/pdf_reader.h"

#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <sstream>

namespace orvan::test {

std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  // A single quote cannot stand inside single quotes, so the string is closed, an escaped quote
  // added and the string reopened: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string RunShell(const std::string& command, int* status) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int rc = ::pclose(p);
  // A command ended by a signal has no exit status and gives -1, as a failed popen does.
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

namespace {

std::string Unescape(const std::string& s) {
  // &amp; must come last: &amp;lt; then ends as the literal text &lt;, whereas decoding it first
  // would make a second pass turn that into <.
  static const std::pair<const char*, const char*> kEntities[] = {{"&lt;", "<"},   {"&gt;", ">"},  {"&quot;", "\""},
                                                                  {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
  std::string out = s;
  for (const auto& [from, to] : kEntities) {
    std::string next;
    const std::string f = from;
    for (size_t i = 0; i < out.size();) {
      if (out.compare(i, f.size(), f) == 0) {
        next += to;
        i += f.size();
      } else {
        next += out[i++];
      }
    }
    out = next;
  }
  return out;
}

}  // namespace

std::vector<PdfPage> ReadPdfWords(const std::string& path) {
  static const std::regex kPage(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  static const std::regex kWord(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">(.*)</word>)re");
  std::vector<PdfPage> pages;
  // Error output is dropped and no status is asked for, so a file pdftotext cannot open gives an
  // empty vector.
  std::istringstream in(RunShell("pdftotext -bbox " + ShellQuote(path) + " - 2>/dev/null"));
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, kPage)) {
      pages.push_back({std::stod(m[1]), std::stod(m[2]), {}});
    } else if (!pages.empty() && std::regex_search(line, m, kWord)) {
      pages.back().words.push_back(
          {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), Unescape(m[5])});
    }
  }
  return pages;
}

QpdfResult QpdfCheck(const std::string& path) {
  int status = -1;
  QpdfResult r;
  r.output = RunShell("qpdf --check " + ShellQuote(path) + " 2>&1", &status);
  r.ok = status == 0 && r.output.find("No syntax or stream encoding errors") != std::string::npos;
  return r;
}

std::vector<std::string> EmbeddedFonts(const std::string& path) {
  std::istringstream in(RunShell("pdffonts " + ShellQuote(path) + " 2>/dev/null"));
  std::vector<std::string> fonts;
  std::string line;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n < 2) continue;  // the heading and its rule
    std::istringstream words(line);
    std::string name, word;
    std::vector<std::string> columns;
    // The type may be several words, so columns are counted from the end. For "CID TrueType
    // Identity-H yes yes yes 7 0" there are 8, and index 8 - 5 = 3 is emb; the object ID takes
    // two.
    words >> name;
    while (words >> word) columns.push_back(word);
    // name, type words, encoding, emb, sub, uni, object ID: emb is 5th from the end.
    if (columns.size() >= 5 && columns[columns.size() - 5] == "yes") fonts.push_back(name);
  }
  return fonts;
}

}  // namespace orvan::test
