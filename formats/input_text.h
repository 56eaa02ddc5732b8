#pragma once
// The text of an input file as the vCard and CSV readers take it: UTF-8
// (or what passes for it) as it is, UTF-16 (told by its byte order mark, or
// without one by the zero bytes of its ASCII characters) turned into UTF-8
// as it is read. A CSV file that is not valid UTF-8 comes from a
// Windows program and is read as Windows-1252, the code page such programs
// write.
#include <cstddef>
#include <istream>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include "text/utf16.h"

namespace orvan::formats {

class InputText : public std::streambuf {
 public:
  // What the byte order mark at the start says, or for UTF-16 without one
  // the first bytes; kPlain otherwise (UTF-8's mark the readers skip
  // themselves).
  enum class Encoding { kPlain, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be };

  // Reads the first bytes of `source` at once, for the byte order mark.
  explicit InputText(std::streambuf& source);

  Encoding encoding() const { return encoding_; }
  bool without_mark() const { return without_mark_; }
  // Once the text is read to its end: the byte (from the start of the
  // file) where a UTF-16 text's broken last unit begins (a byte left alone,
  // a high surrogate without its low one); nullopt for a whole text.
  std::optional<size_t> broken_at() const { return broken_at_; }
  // "UTF-16LE" and the like, as reports name them.
  static const char* Name(Encoding e);
  // Up to `n` bytes of the text from where reading stands, not taken.
  std::string_view Head(size_t n);

 protected:
  int_type underflow() override;

 private:
  // Adds the text of the next bytes of the source to buf_.
  void Fill();

  std::streambuf& source_;
  Encoding encoding_ = Encoding::kPlain;
  bool without_mark_ = false;
  size_t mark_size_ = 0;
  std::optional<size_t> broken_at_;
  std::string first_;  // bytes read for the byte order mark, not yet given
  std::optional<Utf16Decoder> utf16_;
  std::string buf_;
  bool end_ = false;
};

// Plain text (no UTF-16 byte order mark) as UTF-8: valid UTF-8, with or
// without its byte order mark, as it is; any other as Windows-1252.
class Windows1252Fallback {
 public:
  // The most of standard input held in memory to tell its encoding.
  static constexpr size_t kMaxHeld = 64u << 20;

  // Reads `in` once to the end to tell its encoding. A seekable stream (a
  // file) is read from its start and then again; any other, from where it
  // stands, is held in memory. Throws IoError for standard input past
  // kMaxHeld.
  Windows1252Fallback(std::istream& in, bool seekable, const std::string& name);
  ~Windows1252Fallback();
  Windows1252Fallback(const Windows1252Fallback&) = delete;
  Windows1252Fallback& operator=(const Windows1252Fallback&) = delete;

  std::istream& stream() { return *stream_; }
  bool windows1252() const { return windows1252_; }

 private:
  std::unique_ptr<std::streambuf> converter_;
  std::unique_ptr<std::istream> own_;
  std::istream* stream_ = nullptr;
  bool windows1252_ = false;
};

}  // namespace orvan::formats
