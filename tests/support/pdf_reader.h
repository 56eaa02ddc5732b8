#pragma once
// PDFs read back by independent programs of poppler-utils and qpdf, for the
// tests of labels and the phone list.
#include <string>
#include <vector>

namespace orvan::test {

struct PdfWord {
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // points from the top left corner
  std::string text;                                   // UTF-8
};
struct PdfPage {
  double width = 0, height = 0;
  std::vector<PdfWord> words;  // in pdftotext's reading order
};

// The words of every page with their boxes (pdftotext -bbox).
std::vector<PdfPage> ReadPdfWords(const std::string& path);
// What qpdf --check says, and whether it found the file sound.
struct QpdfResult {
  bool ok = false;
  std::string output;
};
QpdfResult QpdfCheck(const std::string& path);
// The names of the fonts the file embeds whole or in part (pdffonts).
std::vector<std::string> EmbeddedFonts(const std::string& path);

// Runs a shell command line; its standard output, and the exit status in
// `status`.
std::string RunShell(const std::string& command, int* status = nullptr);
// `text` quoted for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace orvan::test
