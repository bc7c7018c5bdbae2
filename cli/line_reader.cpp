#include "cli/line_reader.h"

#include <cerrno>

bool LineReader::NextGathered(std::string_view& line, bool& too_long) {
  gathered_.clear();
  bool any = false;
  bool cut = false;
  for (;;) {
    if (position_ == size_) {
      size_ = std::fread(buffer_, 1, sizeof buffer_, file_);
      position_ = 0;
      if (size_ == 0 && std::ferror(file_)) error_ = errno;
      if (size_ == 0) break;
    }
    any = true;
    const char* start = buffer_ + position_;
    const auto* end = static_cast<const char*>(std::memchr(start, '\n', size_ - position_));
    const std::size_t length = end == nullptr ? size_ - position_ : static_cast<std::size_t>(end - start);
    const std::size_t room = kLongestLine + 1 > gathered_.size() ? kLongestLine + 1 - gathered_.size() : 0;
    gathered_.append(start, length < room ? length : room);
    cut = cut || length > room;
    position_ += length;
    if (end != nullptr) {
      ++position_;
      break;
    }
  }
  if (!any) return false;
  line = Finished(gathered_, too_long);
  // A CR kept at the cut is no line end: the line runs on past it, and is too long as a whole.
  too_long = too_long || cut;
  return true;
}
