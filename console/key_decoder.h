// Turns the bytes a terminal sends for keys into PC keys: a character, or 0 and a scan code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console_device.h"
#include "console/keys.h"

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

// How long the bytes of one escape sequence may straggle after the first. Long enough for a sequence
// split across two packets of an SSH session, short enough that a lone Esc feels immediate.
inline constexpr int kEscapeWaitMs = 25;

// Decodes the first key of `bytes` (not empty). `no_more_soon` says that no further byte arrived
// within the escape wait, so a lone Esc is Esc and Esc + letter is Alt+letter. `utf8` says the
// terminal sends UTF-8, whose characters are mapped to code page 437.
DecodedKey DecodeKey(std::string_view bytes, bool no_more_soon, bool utf8);
