#include "cli/plumbing.h"

#include <cerrno>
#include <cstring>

#include "core/echo_text.h"

bool Complain(std::FILE* err, std::string_view message) {
  return std::fprintf(err, "gridcalc-cli: %s\n", EscapedForTerminal(message).c_str()) >= 0;
}

bool Output::Flush() {
  if (failed()) return false;
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) Fail();
  buffer_.clear();
  if (!failed() && std::fflush(file_) != 0) Fail();
  return !failed();
}

void Output::Fail() {
  error_ = errno != 0 ? errno : EIO;
}

InputFile::~InputFile() {
  if (own_) std::fclose(file_);
}

bool InputFile::Open(std::string& error) {
  if (!named()) return true;
  file_ = std::fopen(name_.c_str(), "rb");
  if (file_ == nullptr) {
    error = name_ + ": " + std::strerror(errno);
    return false;
  }
  own_ = true;
  return true;
}

std::string InputFile::ReadError(int error) const {
  return shown() + ": " + std::strerror(error);
}
