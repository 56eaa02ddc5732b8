/*
 * Passes a source stream buffer on as text: the constructor reads up to four bytes to look for a
 * byte order mark, Fill adds the next bytes to buf_, decoded if the mark was UTF-16, and underflow
 * and Head point the get area at buf_. What the constructor read stays in first_ and goes out
 * before the source is read again.
 */
#include "exchange/input_text.h"

#include <algorithm>
#include <utility>

namespace orvan::exchange {
namespace {

constexpr std::streamsize kChunk = 1 << 16;

struct Mark {
  std::string_view bytes;
  InputText::Encoding encoding;
  const char* name;
};
// UTF-32's marks first: UTF-32LE's begins with UTF-16LE's.
constexpr Mark kMarks[] = {
    {std::string_view("\xFF\xFE\0\0", 4), InputText::Encoding::kUtf32Le, "UTF-32LE"},
    {std::string_view("\0\0\xFE\xFF", 4), InputText::Encoding::kUtf32Be, "UTF-32BE"},
    {"\xFF\xFE", InputText::Encoding::kUtf16Le, "UTF-16LE"},
    {"\xFE\xFF", InputText::Encoding::kUtf16Be, "UTF-16BE"},
};

}  // namespace

InputText::InputText(std::streambuf& source) : source_(source) {
  char head[4];
  first_.assign(head, static_cast<size_t>(std::max<std::streamsize>(source_.sgetn(head, sizeof head), 0)));
  for (const Mark& m : kMarks) {
    if (first_.rfind(m.bytes, 0) != 0) continue;
    encoding_ = m.encoding;
    if (encoding_ == Encoding::kUtf16Le || encoding_ == Encoding::kUtf16Be) {
      utf16_.emplace(encoding_ == Encoding::kUtf16Be);
      first_.erase(0, m.bytes.size());
    }
    break;
  }
}

const char* InputText::Name(Encoding e) {
  for (const Mark& m : kMarks)
    if (m.encoding == e) return m.name;
  return "UTF-8";
}

void InputText::Fill() {
  std::string bytes = std::exchange(first_, {});
  if (bytes.empty() && !end_) {
    bytes.resize(static_cast<size_t>(kChunk));
    const std::streamsize got = source_.sgetn(bytes.data(), kChunk);
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(got, 0)));
    end_ = got <= 0;
  }
  if (!utf16_) {
    buf_ += bytes;
    return;
  }
  utf16_->Decode(bytes, buf_);
  // Both callers stop calling Fill once end_ is set, so the decoder is finished a single time.
  if (end_) utf16_->Finish(buf_);
}

InputText::int_type InputText::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  buf_.clear();
  while (buf_.empty() && !end_) Fill();
  if (buf_.empty()) return traits_type::eof();
  setg(buf_.data(), buf_.data(), buf_.data() + buf_.size());
  return traits_type::to_int_type(*gptr());
}

std::string_view InputText::Head(size_t n) {
  // The get area points into buf_, so the unread rest is copied out before buf_ is replaced. The
  // view Head returns holds until buf_ changes again.
  std::string rest(gptr(), egptr());
  buf_ = std::move(rest);
  while (buf_.size() < n && !end_) Fill();
  setg(buf_.data(), buf_.data(), buf_.data() + buf_.size());
  return std::string_view(buf_).substr(0, n);
}

}  // namespace orvan::exchange
