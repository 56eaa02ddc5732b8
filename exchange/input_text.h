#pragma once
// The text of an input file as UTF-8: a file that is valid UTF-8 (with or
// without a byte order mark) is read as it is; any other is read as
// Windows-1252, the code page of the Windows programs that write such files.
#include <cstddef>
#include <istream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

namespace orvan::exchange {

class InputText {
 public:
  // The most of standard input held in memory to tell its encoding.
  static constexpr size_t kMaxHeld = 64u << 20;

  // Reads `in` once to the end to tell its encoding. A seekable stream (a
  // file) is then read again from its start; any other is held in memory.
  // Throws IoError for standard input past kMaxHeld.
  InputText(std::istream& in, bool seekable, const std::string& name);
  ~InputText();
  InputText(const InputText&) = delete;
  InputText& operator=(const InputText&) = delete;

  std::istream& stream() { return *stream_; }
  bool windows1252() const { return windows1252_; }

 private:
  std::unique_ptr<std::streambuf> converter_;
  std::unique_ptr<std::istream> own_;
  std::istream* stream_ = nullptr;
  bool windows1252_ = false;
};

// True when `bytes` is valid UTF-8 (a sequence cut at the end counts as
// valid: the next bytes may complete it). `*carry` receives the length of
// such a cut sequence.
bool ValidUtf8Prefix(std::string_view bytes, size_t* carry);

}  // namespace orvan::exchange
