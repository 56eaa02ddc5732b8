#pragma once
// One run of a paper verb (labels, book) on some cards, as orvan-cards runs
// it once its options are read, with the PDF checked by qpdf and read back word by word.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "paper/paper_command.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/temp_dir.h"

namespace orvan::test {

struct PaperRun {
  int status = -1;
  std::string err;
  std::vector<PdfPage> pages;
};

// A paper verb with the options `o` on `cards`, writing `pdf_name` in `dir`.
inline PaperRun RunPaperVerb(paper::PaperOptions o, const char* pdf_name, const std::vector<CardRecord>& cards,
                             const TempDir& dir) {
  const std::string pdf = dir.File(pdf_name);
  o.output = pdf;
  std::ostringstream out, err;
  PaperRun r;
  r.status = paper::RunPaper(o, cards, dir.File("DBASE-01.REC"), out, err);
  r.err = err.str();
  if (r.status == 0) {
    const QpdfResult check = QpdfCheck(pdf);
    EXPECT_TRUE(check.ok) << check.output;
    r.pages = ReadPdfWords(pdf);
  }
  return r;
}

}  // namespace orvan::test
