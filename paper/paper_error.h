#pragma once
// A failure in making or sending a PDF: the reason in words, for the report.
#include <stdexcept>
#include <string>

namespace orvan::paper {

class PaperError : public std::runtime_error {
 public:
  explicit PaperError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace orvan::paper
