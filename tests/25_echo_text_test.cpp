// Outside bytes escaped for a terminal: nothing a terminal acts on gets through, and every escaped
// text reads back to exactly one input.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/echo_text.h"

namespace {

struct EscapeCase {
  std::string_view bytes;
  const char* shown;
};

TEST(EscapedForTerminal, ShowsEveryControlAndStrayByteAsAnEscape) {
  using namespace std::string_view_literals;
  const EscapeCase cases[] = {
      {"", ""},
      {"FN31pr 41.7145 -72.7273 # W1AW", "FN31pr 41.7145 -72.7273 # W1AW"},
      {"41\xC2\xB0"
       "42'52\"N",
       "41\xC2\xB0"
       "42'52\"N"},                                          // the degree sign is a character
      {"FN31 \x1b]0;title\x07", "FN31 \\x1b]0;title\\x07"},  // an OSC that would retitle the terminal
      {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
      {"a\0b"sv, "a\\x00b"},
      {"\t\r\n", "\\x09\\x0d\\x0a"},
      {"\x7f", "\\x7f"},
      {"\x1f \x20", "\\x1f  "},
      // C1 controls: as UTF-8 the character, as a lone byte the byte.
      {"\xC2\x9B"
       "2J",
       "\\u009b2J"},
      {"\xC2\x80\xC2\x9F\xC2\xA0", "\\u0080\\u009f\xC2\xA0"},
      {"\x9b"
       "2J",
       "\\x9b2J"},
      {"\x80\x9f", "\\x80\\x9f"},
      // The backslash is escaped, so an escape in the input is not taken for one of ours.
      {"\\x1b", "\\\\x1b"},
      {"C:\\", "C:\\\\"},
      // Malformed UTF-8, byte by byte: overlong forms, surrogates, beyond U+10FFFF, cut short.
      {"\xC0\xAF", "\\xc0\\xaf"},
      {"\xC1\x9B", "\\xc1\\x9b"},
      {"\xE0\x80\x9B", "\\xe0\\x80\\x9b"},
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"\xF5\x80", "\\xf5\\x80"},
      {"\xFF\xFE", "\\xff\\xfe"},
      {"\xE2\x80", "\\xe2\\x80"},
      {"\xC2", "\\xc2"},
      {"\xE2\x80"
       "A",
       "\\xe2\\x80A"},
      // Well-formed at every length, the edges included.
      {"\xDF\xBF", "\xDF\xBF"},
      {"\xE2\x80\xB2\xE2\x80\xB3", "\xE2\x80\xB2\xE2\x80\xB3"},
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"\xF0\x9F\x93\xA1", "\xF0\x9F\x93\xA1"},
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
  };
  for (const EscapeCase& c : cases) {
    const std::string shown = EscapedForTerminal(c.bytes);
    EXPECT_EQ(shown, c.shown) << "input of " << c.bytes.size() << " bytes: " << EscapedForTerminal(shown);
  }
}

// Every byte value alone: what a terminal could act on (C0, DEL, and 0x80 to 0xFF, which alone is no
// UTF-8) never comes out raw.
TEST(EscapedForTerminal, NoSingleByteOutsidePrintableAsciiComesOutRaw) {
  for (int value = 0; value < 256; ++value) {
    const std::string shown = EscapedForTerminal(std::string(1, static_cast<char>(value)));
    for (const char ch : shown) {
      const auto byte = static_cast<unsigned char>(ch);
      EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << "byte " << value << " shown as " << shown;
    }
  }
}

}  // namespace
