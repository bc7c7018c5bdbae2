// The reference for the speed of gridcalc-cli adif's copy: a minimal pass-through ADI scanner, not
// used by the program. It finds each '<' with memchr, reads the field's length, tells the 13 names the
// fill acts on by their length and first letter, and copies every record as it stands to standard
// output. It checks nothing a real reader must (a runaway length, a value holding <EOR>, a record too
// long for memory), so it bounds what a reader can do. The count of names told goes to standard error
// so that the telling is not optimised away.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Whether `name` (`size` bytes) is one of the fields the fill reads or writes.
bool Told(const char* name, std::size_t size) {
  const auto is = [&](const char* candidate) { return strncasecmp(name, candidate, size) == 0; };
  switch (size) {
    case 3:
      return (name[0] | 0x20) == 'l' && (is("LAT") || is("LON"));
    case 4:
      return (name[0] | 0x20) == 'c' && is("CALL");
    case 6:
      return ((name[0] | 0x20) == 'a' && is("ANT_AZ")) ||
             ((name[0] | 0x20) == 'm' && (is("MY_LAT") || is("MY_LON")));
    case 8:
      return ((name[0] | 0x20) == 'a' && is("ANT_PATH")) || ((name[0] | 0x20) == 'd' && is("DISTANCE"));
    case 10:
      return ((name[0] | 0x20) == 'g' && is("GRIDSQUARE")) || ((name[0] | 0x20) == 'v' && is("VUCC_GRIDS"));
    case 13:
      return (name[0] | 0x20) == 'm' && is("MY_GRIDSQUARE");
    case 14:
      return (name[0] | 0x20) == 'g' && is("GRIDSQUARE_EXT");
    case 17:
      return (name[0] | 0x20) == 'm' && is("MY_GRIDSQUARE_EXT");
    default:
      return false;
  }
}

}  // namespace

int main() {
  constexpr std::size_t kReadSize = 1 << 16;
  std::vector<char> buffer(1 << 17);
  std::size_t size = 0, start = 0, told = 0;
  bool at_end = false;
  static char out_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  for (;;) {
    // Scan the records that lie whole in the buffer from `start`.
    std::size_t at = start;
    const char* const data = buffer.data();
    for (;;) {
      const char* lt = static_cast<const char*>(std::memchr(data + at, '<', size - at));
      if (lt == nullptr) break;
      const char* name = lt + 1;
      const char* end = data + size;
      const char* p = name;
      while (p < end && *p != ':' && *p != '>')
        ++p;
      if (p == end) break;
      if (*p == '>') {
        at = static_cast<std::size_t>(p + 1 - data);
        const std::size_t length = static_cast<std::size_t>(p - name);
        if (length == 3 && (strncasecmp(name, "EOR", 3) == 0 || strncasecmp(name, "EOH", 3) == 0)) {
          std::fwrite(data + start, 1, at - start, stdout);
          start = at;
        }
        continue;
      }
      told += Told(name, static_cast<std::size_t>(p - name)) ? 1 : 0;
      std::size_t length = 0;
      for (++p; p < end && *p >= '0' && *p <= '9'; ++p)
        length = length * 10 + static_cast<std::size_t>(*p - '0');
      while (p < end && *p != '>')
        ++p;
      if (p == end || static_cast<std::size_t>(end - p - 1) < length) break;
      at = static_cast<std::size_t>(p + 1 - data) + length;
    }
    if (at_end) break;
    // Keep the unfinished record and read on after it.
    std::memmove(buffer.data(), buffer.data() + start, size - start);
    size -= start;
    start = 0;
    if (buffer.size() - size < kReadSize) buffer.resize(buffer.size() * 2);
    const std::size_t got = std::fread(buffer.data() + size, 1, kReadSize, stdin);
    size += got;
    at_end = got < kReadSize;
  }
  std::fwrite(buffer.data() + start, 1, size - start, stdout);
  std::fprintf(stderr, "%zu names told\n", told);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
