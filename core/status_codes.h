// The run-time status codes with which a failed operation ends the program. They are the classic PC
// codes, so that users and scripts see the same numbers for the same faults on every platform.
#pragma once

namespace status {
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;  // read-only file or directory included
constexpr int kDiskReadError = 100;
constexpr int kDiskWriteError = 101;  // full disk included
constexpr int kInvalidNumericFormat = 106;
constexpr int kConsoleWriteError = 160;
constexpr int kConsoleReadError = 161;
}  // namespace status

enum class FileDirection { kReading, kWriting };

// The status code for an operating-system error number from a file operation.
int StatusForErrno(int error_number, FileDirection direction);
