/*
 * Groups errno values from file operations into a few status codes with one switch.
 */
#include "core/status_codes.h"

#include <cerrno>

int StatusForErrno(int error_number, FileDirection direction) {
  switch (error_number) {
    case ENOENT:
      return status::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return status::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return status::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return status::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return status::kDiskWriteError;
    default:
      // An unlisted error such as EIO lands here, the one place where direction counts: 100 for
      // reading, 101 for writing.
      return direction == FileDirection::kReading ? status::kDiskReadError : status::kDiskWriteError;
  }
}
