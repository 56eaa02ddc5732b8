/*
 * Two ways to read input of another encoding as UTF-8. InputText is a stream buffer that judges
 * the encoding by the first bytes and decodes UTF-16 block by block as it is read.
 * Windows1252Fallback reads a stream to its end first and puts a conversion in between only if the
 * bytes are not valid UTF-8. Neither loses what it looked at: one delivers first_ before reading
 * on, the other seeks back or holds a copy.
 */
#include "formats/input_text.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "files/io_error.h"
#include "text/latin1.h"
#include "text/utf8.h"

namespace orvan::formats {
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

// Windows-1252 bytes as UTF-8, a buffer at a time: every byte is one
// character, so a buffer can end anywhere.
class Windows1252Buf : public std::streambuf {
 public:
  // The source buffer is borrowed and has to outlive this one.
  explicit Windows1252Buf(std::streambuf* from) : from_(from) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    char in[4096];
    std::streamsize n = from_->sgetn(in, sizeof in);
    if (n <= 0) return traits_type::eof();
    text_ = Windows1252ToUtf8(std::string_view(in, static_cast<size_t>(n)));
    setg(text_.data(), text_.data(), text_.data() + text_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::streambuf* from_;
  std::string text_;
};

size_t SequenceLength(unsigned char lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }

// True when `bytes` is valid UTF-8 (a sequence cut at the end counts as
// valid: the next bytes may complete it). `*carry` receives the length of
// such a cut sequence.
bool ValidUtf8Prefix(std::string_view bytes, size_t* carry) {
  *carry = 0;
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return true;
  // A sequence cut at the end: its lead byte lies in the last three.
  for (size_t back = 1; back <= std::min<size_t>(3, bytes.size()); ++back) {
    auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    // Continuation bytes have the top bits 10; step back over them to the lead byte.
    if ((c & 0xC0) == 0x80) continue;
    // With E2 82 at the end, the lead E2 is found at back = 2 and claims 3 bytes, so carry is 2
    // and those two bytes are left out of the decoding below.
    if (c >= 0xC0 && SequenceLength(c) > back) *carry = back;
    break;
  }
  bool invalid = false;
  DecodeUtf8(bytes.substr(0, bytes.size() - *carry), &invalid);
  return !invalid;
}

}  // namespace

InputText::InputText(std::streambuf& source) : source_(source) {
  // Enough of the text to tell UTF-16 without a mark by its zero bytes.
  char head[512];
  // sgetn fills head while the arguments are evaluated, before assign copies from it.
  first_.assign(head, static_cast<size_t>(std::max<std::streamsize>(source_.sgetn(head, sizeof head), 0)));
  for (const Mark& m : kMarks) {
    if (first_.rfind(m.bytes, 0) != 0) continue;
    encoding_ = m.encoding;
    // Only UTF-16 gets a decoder and loses its mark. For UTF-32 just the encoding is recorded, and
    // the bytes pass through unchanged.
    if (encoding_ == Encoding::kUtf16Le || encoding_ == Encoding::kUtf16Be) {
      utf16_.emplace(encoding_ == Encoding::kUtf16Be);
      first_.erase(0, m.bytes.size());
      mark_size_ = m.bytes.size();
    }
    return;
  }
  const Utf16Order order = GuessUtf16(first_);
  if (order == Utf16Order::kNone) return;
  encoding_ = order == Utf16Order::kBigEndian ? Encoding::kUtf16Be : Encoding::kUtf16Le;
  without_mark_ = true;
  utf16_.emplace(order == Utf16Order::kBigEndian);
}

const char* InputText::Name(Encoding e) {
  for (const Mark& m : kMarks)
    if (m.encoding == e) return m.name;
  return "UTF-8";
}

void InputText::Fill() {
  // The bytes the constructor examined come out first; the source is read again only when they are
  // used up.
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
  if (end_) {
    const std::optional<size_t> broken = utf16_->Finish(buf_);
    // Finish counts without the mark that was removed, so its 2 bytes are added to give a position
    // in the source.
    if (broken) broken_at_ = mark_size_ + *broken;
  }
}

InputText::int_type InputText::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // A single Fill may yield no text, so it is repeated until some comes or the source ends;
  // returning early would look like the end of the file.
  buf_.clear();
  while (buf_.empty() && !end_) Fill();
  if (buf_.empty()) return traits_type::eof();
  setg(buf_.data(), buf_.data(), buf_.data() + buf_.size());
  return traits_type::to_int_type(*gptr());
}

std::string_view InputText::Head(size_t n) {
  // The get area points into buf_, so the unread rest is copied out before buf_ is replaced.
  // Nothing is consumed: reading goes on from the same text. The returned view holds only until
  // buf_ is next refilled.
  std::string rest(gptr(), egptr());
  buf_ = std::move(rest);
  while (buf_.size() < n && !end_) Fill();
  setg(buf_.data(), buf_.data(), buf_.data() + buf_.size());
  return std::string_view(buf_).substr(0, n);
}

Windows1252Fallback::Windows1252Fallback(std::istream& in, bool seekable, const std::string& name) {
  if (seekable) {
    // seekg does nothing on a stream in a failed state, so the state is cleared first.
    in.clear();
    in.seekg(0);
  }
  std::string held;
  std::string chunk;
  size_t carry = 0;
  bool valid = true;
  char buf[1 << 16];
  for (;;) {
    in.read(buf, sizeof buf);
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    if (!seekable) {
      // Tested before appending, so held never grows past kMaxHeld.
      if (held.size() + got > kMaxHeld)
        throw IoError(err::kPathFileAccess,
                      name + ": longer than " + std::to_string(kMaxHeld >> 20) + " MiB; read it from a file");
      held.append(buf, got);
    }
    // Reading goes on after the first invalid byte, because input that can't seek must be held in
    // full.
    if (!valid) continue;
    // Keeps just the cut sequence of the last block: a carried E2 82 is completed when the next
    // block begins with AC.
    chunk.erase(0, chunk.size() - carry);
    chunk.append(buf, got);
    valid = ValidUtf8Prefix(chunk, &carry);
  }
  if (in.bad()) throw IoError(err::kDeviceIo, name + ": read error");
  // A sequence still cut at the end of the input makes it invalid as well. Empty input counts as
  // UTF-8.
  windows1252_ = !valid || carry != 0;
  if (seekable) {
    // Reading to the end left the stream failed, which would stop the seek.
    in.clear();
    in.seekg(0);
    stream_ = &in;
    if (windows1252_) {
      // Reads straight from the buffer of `in`, so `in` must outlive this object.
      converter_ = std::make_unique<Windows1252Buf>(in.rdbuf());
      own_ = std::make_unique<std::istream>(converter_.get());
      stream_ = own_.get();
    }
  } else {
    own_ = std::make_unique<std::istringstream>(windows1252_ ? Windows1252ToUtf8(held) : std::move(held));
    stream_ = own_.get();
  }
}

Windows1252Fallback::~Windows1252Fallback() = default;

}  // namespace orvan::formats
