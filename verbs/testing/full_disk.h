#pragma once
// A stream buffer that fails every write as a full disk does.
#include <cerrno>
#include <streambuf>

namespace orvan::test {

class FullDisk : public std::streambuf {
 protected:
  int overflow(int) override {
    errno = ENOSPC;
    return traits_type::eof();
  }
  std::streamsize xsputn(const char*, std::streamsize) override {
    errno = ENOSPC;
    return 0;
  }
};

}  // namespace orvan::test
