/*
 * Scans the bytes once, left to right, copying printable ASCII and whole UTF-8 sequences and
 * writing the rest as escapes. SequenceLength judges each byte from 0x80 up, and its answer sets
 * how far the loop steps.
 */
#include "core/echo_text.h"

#include <cstddef>

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHexByte(std::string& out, unsigned char byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0xF];
}

bool IsContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
  return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence of two or more bytes that starts at `i`, or 0: no
// overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t SequenceLength(std::string_view bytes, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
  // Each return below tests this before reading a later byte, since at does not check its index.
  const std::size_t left = bytes.size() - i;
  const unsigned char lead = at(0);
  // C0 and C1 could only begin overlong ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && IsContinuation(at(1)) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // The narrowed second byte shuts out overlong forms after E0 and surrogates after ED: ED A0 80
    // would be U+D800, and A0 is above 9F.
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return left >= 3 && IsContinuation(at(1), low, high) && IsContinuation(at(2)) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return left >= 4 && IsContinuation(at(1), low, high) && IsContinuation(at(2)) && IsContinuation(at(3))
               ? 4
               : 0;
  }
  return 0;
}

}  // namespace

std::string EscapedForTerminal(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '\\') {
      out += "\\\\";
      ++i;
      continue;
    }
    if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    // A control of C0, DEL, or a byte of no well-formed sequence: the byte itself.
    const std::size_t length = byte < 0x80 ? 0 : SequenceLength(bytes, i);
    if (length == 0) {
      out += "\\x";
      AppendHexByte(out, byte);
      // Only one byte is consumed, so what follows a broken lead is judged afresh: E2 41 gives
      // \xe2 and then A.
      ++i;
    } else if (byte == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) <= 0x9F) {
      out += "\\u00";
      AppendHexByte(out, static_cast<unsigned char>(bytes[i + 1]));
      i += 2;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}
