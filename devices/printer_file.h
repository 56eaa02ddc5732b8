#pragma once
// A printer that is a file or a device node: each line is appended to it.
#include <optional>
#include <string>

#include "devices/printer.h"

namespace orvan {

class FilePrinter : public Printer {
 public:
  // `path` comes from the user's environment, never from card data. The
  // file is created when missing. The lines go out in `charset` when given;
  // otherwise code page 437 to a character device (a printer port), UTF-8
  // to anything else (a file).
  explicit FilePrinter(std::string path, std::optional<PrintCharset> charset = std::nullopt);
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  void BeginJob() override;
  // Opens the file for the job on its first line (or again after a line that
  // failed), and writes the line with CR LF.
  void PrintLine(std::string_view text) override;
  void EndJob() override;

 private:
  void Open();
  void Close();

  std::string path_;
  std::optional<PrintCharset> forced_;
  PrintCharset charset_ = PrintCharset::kUtf8;  // of the file open now
  int fd_ = -1;
};

}  // namespace orvan
