#pragma once
// The text of an input file as the vCard and CSV readers take it: UTF-8
// (or what passes for it) as it is, UTF-16 with a byte order mark turned
// into UTF-8 as it is read.
#include <cstddef>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

#include "text/utf16.h"

namespace orvan::exchange {

class InputText : public std::streambuf {
 public:
  // What the byte order mark at the start says; kPlain without one (or with
  // UTF-8's, which the readers skip themselves).
  enum class Encoding { kPlain, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be };

  // Reads the first bytes of `source` at once, for the byte order mark.
  explicit InputText(std::streambuf& source);

  Encoding encoding() const { return encoding_; }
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
  std::string first_;  // bytes read for the byte order mark, not yet given
  std::optional<Utf16Decoder> utf16_;
  std::string buf_;
  bool end_ = false;
};

}  // namespace orvan::exchange
