#pragma once
// Failures of the file and device layer carry the error number by which the
// program's error trap sorts them.
#include <stdexcept>
#include <string>

namespace orvan {

namespace err {
constexpr int kOutOfMemory = 7;
constexpr int kDeviceTimeout = 24;
constexpr int kDeviceFault = 25;
constexpr int kFileNotFound = 53;
constexpr int kDeviceIo = 57;
constexpr int kDiskFull = 61;
constexpr int kInputPastEnd = 62;
constexpr int kBadFileName = 64;
constexpr int kDeviceUnavailable = 68;
constexpr int kPermissionDenied = 70;
constexpr int kPathFileAccess = 75;
constexpr int kPathNotFound = 76;
}  // namespace err

// The device group (24, 25, 57, 64, 68): the failures the error trap shows
// in its device box and resumes after; every other number ends the program.
bool IsDeviceError(int number);

// The error number for an errno value (table in io_error.cpp).
int ErrorNumberForErrno(int errnum);
// A short reason in words for an error number, for plain reports.
const char* ErrorNumberText(int number);

class IoError : public std::runtime_error {
 public:
  IoError(int number, const std::string& what) : std::runtime_error(what), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// Throws IoError for the current errno, naming the operation and the file.
[[noreturn]] void ThrowErrno(const std::string& op, const std::string& name);
[[noreturn]] void ThrowErrno(int errnum, const std::string& op, const std::string& name);

}  // namespace orvan
