/*
 * Sorts system errors into the program's own error numbers and puts them into words. ThrowErrno
 * joins the parts: it maps the errno with ErrorNumberForErrno and throws an IoError whose text
 * names the file, the operation and the system's reason. IsDeviceError then splits the numbers
 * into two groups. For example, EINVAL becomes 64, which is in the device group, while ENOENT
 * becomes 53, which is not.
 */
#include "files/io_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvan {

bool IsDeviceError(int number) {
  static constexpr int kDeviceErrors[] = {err::kDeviceTimeout, err::kDeviceFault, err::kDeviceIo, err::kBadFileName,
                                          err::kDeviceUnavailable};
  return std::find(std::begin(kDeviceErrors), std::end(kDeviceErrors), number) != std::end(kDeviceErrors);
}

// errno -> error number. Device-side failures land in the group the error
// trap resumes from (24, 25, 57, 64, 68); the rest are the file errors.
int ErrorNumberForErrno(int e) {
  switch (e) {
    case ENOENT:
      return err::kFileNotFound;  // 53 file not found
    case ENOTDIR:
      return err::kPathNotFound;  // 76 path not found
    case ENOSPC:                  // 61 disk full
    case EDQUOT:
    // A write past the file-size limit counts as a full disk.
    case EFBIG:
      return err::kDiskFull;
    case EACCES:  // 70 permission denied
    case EPERM:
    case EROFS:
    case ETXTBSY:
    // On Linux this has the same value as EAGAIN, so a separate case for EAGAIN would not compile.
    case EWOULDBLOCK:
      return err::kPermissionDenied;
    case EISDIR:  // 75 path/file access error
    case ELOOP:
    case EEXIST:
    case EXDEV:
    case EMLINK:
    case ENOTEMPTY:
    case EBADF:
      return err::kPathFileAccess;
    case ENAMETOOLONG:
    case EINVAL:
      return err::kBadFileName;  // 64 bad file name
    case ENOMEM:
    case EMFILE:
    case ENFILE:
      return err::kOutOfMemory;  // 7 out of memory
    case ETIMEDOUT:
      return err::kDeviceTimeout;  // 24 device timeout
    case ENXIO:
    case ENODEV:
      return err::kDeviceUnavailable;  // 68 device unavailable
    case EPIPE:
    case ECONNRESET:
    case ENOTTY:
    case EBUSY:
      return err::kDeviceFault;  // 25 device fault
    case EIO:
      return err::kDeviceIo;  // 57 device I/O error
    // An errno without a case becomes 75, which is outside the device group.
    default:
      return err::kPathFileAccess;  // anything else: 75
  }
}

const char* ErrorNumberText(int number) {
  switch (number) {
    case err::kOutOfMemory:
      return "out of memory";
    case err::kDeviceTimeout:
      return "device timeout";
    case err::kDeviceFault:
      return "device fault";
    case err::kFileNotFound:
      return "file not found";
    case err::kDeviceIo:
      return "device I/O error";
    case err::kDiskFull:
      return "disk full";
    // No errno maps to this number; it has words here for an error raised with the number itself.
    case err::kInputPastEnd:
      return "input past end of file";
    case err::kBadFileName:
      return "bad file name";
    case err::kDeviceUnavailable:
      return "device unavailable";
    case err::kPermissionDenied:
      return "permission denied";
    case err::kPathFileAccess:
      return "path/file access error";
    case err::kPathNotFound:
      return "path not found";
    default:
      return "error";
  }
}

// Takes the errno as a value, for callers that must clean up first: a close in between may change
// errno. The text reads like "R.REC: open: Permission denied".
void ThrowErrno(int errnum, const std::string& op, const std::string& name) {
  throw IoError(ErrorNumberForErrno(errnum), name + ": " + op + ": " + std::strerror(errnum));
}

// Reads errno at the time of the call, so nothing that may change it can come between the failure
// and this.
void ThrowErrno(const std::string& op, const std::string& name) { ThrowErrno(errno, op, name); }

}  // namespace orvan
