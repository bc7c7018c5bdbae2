// The lines of a batch file or of standard input, read in bounded memory whatever their length.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

// A batch line longer than this is refused and its rest skipped, so one runaway line cannot make the
// memory grow.
constexpr std::size_t kLongestLine = 1024;

// Reads lines of any length in bounded memory: a line beyond kLongestLine is cut and marked. A line that
// lies whole in the read buffer is handed out where it lies; only one that runs past the buffer's end is
// gathered into a string of its own.
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : file_(file) {}
  // The next line, without its LF or CR LF; false at the end. The view stays good until the next call.
  // The usual line, whole in the buffer, is found here; the rest in NextGathered.
  bool Next(std::string_view& line, bool& too_long) {
    if (position_ < size_) {
      const char* start = buffer_ + position_;
      if (const auto* end = static_cast<const char*>(std::memchr(start, '\n', size_ - position_))) {
        const auto length = static_cast<std::size_t>(end - start);
        position_ += length + 1;
        line = Finished(std::string_view(start, length), too_long);
        return true;
      }
    }
    return NextGathered(line, too_long);
  }
  // The error number of a failed read (a directory, a device gone), or 0.
  int error() const { return error_; }

 private:
  // A line that runs past the end of the buffer, or none at the end of the file.
  bool NextGathered(std::string_view& line, bool& too_long);
  // Without its CR, and cut to kLongestLine.
  static std::string_view Finished(std::string_view line, bool& too_long) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    too_long = line.size() > kLongestLine;
    return too_long ? line.substr(0, kLongestLine) : line;
  }

  std::FILE* file_;
  char buffer_[1 << 16];
  std::size_t position_ = 0;
  std::size_t size_ = 0;
  std::string gathered_;
  int error_ = 0;
};
