// Turns the bytes a terminal sends for keys into PC keys: a character, or 0 and a scan code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.h"

// PC keyboard scan codes of the keys without a character that the editors may see.
namespace scan {
constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
constexpr std::uint8_t kHome = 71;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kPageUp = 73;
constexpr std::uint8_t kLeft = 75;
constexpr std::uint8_t kRight = 77;
constexpr std::uint8_t kEnd = 79;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kPageDown = 81;
constexpr std::uint8_t kInsert = 82;
constexpr std::uint8_t kDelete = 83;
constexpr std::uint8_t kF11 = 133;
constexpr std::uint8_t kF12 = 134;
}  // namespace scan

struct DecodedKey {
  enum class Status {
    kKey,       // `key` is one key; `consumed` bytes were used
    kIgnored,   // `consumed` bytes form a sequence that is no key of ours (mouse, focus reports)
    kRefused,   // `consumed` (one) byte is no character at all (malformed UTF-8): a refused key
    kNeedMore,  // the bytes may be the start of a longer sequence: wait briefly for more
  };
  Status status = Status::kNeedMore;
  KeyPress key;
  std::size_t consumed = 0;
};

// Decodes the first key of `bytes` (not empty). `no_more_soon` says that no further byte arrived
// within the escape wait, so a lone Esc is Esc and Esc + letter is Alt+letter. `utf8` says the
// terminal sends UTF-8, whose characters are mapped to code page 437.
DecodedKey DecodeKey(std::string_view bytes, bool no_more_soon, bool utf8);
