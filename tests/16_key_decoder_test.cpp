// Terminal input bytes to PC keys, as a table of {bytes, key}.
#include <gtest/gtest.h>

#include "console/cp437.h"
#include "console/key_decoder.h"

namespace {

struct KeyCase {
  const char* bytes;
  std::uint8_t ch;
  std::uint8_t scan;
  std::size_t consumed;
};

TEST(KeyDecoder, SequencesOfCommonTerminals) {
  const KeyCase cases[] = {
      {"a", 'a', 0, 1},
      {"\x7f", 8, 0, 1},  // Backspace sent as DEL
      {"\x08", 8, 0, 1},
      {"\r", 13, 0, 1},
      {"\n", 13, 0, 1},
      {"\x03", 3, 0, 1},   // Ctrl-C without Break is a plain character
      {"\x13", 19, 0, 1},  // Ctrl-S and Ctrl-Q are keys: the terminal's flow control is off
      {"\x11", 17, 0, 1},
      {"\x1b[A", 0, 72, 3},
      {"\x1b[B", 0, 80, 3},
      {"\x1b[C", 0, 77, 3},
      {"\x1b[D", 0, 75, 3},
      {"\x1bOA", 0, 72, 3},  // application cursor mode
      {"\x1b[H", 0, 71, 3},
      {"\x1b[F", 0, 79, 3},
      {"\x1bOH", 0, 71, 3},
      {"\x1b[1~", 0, 71, 4},  // screen, tmux, linux
      {"\x1b[4~", 0, 79, 4},
      {"\x1b[7~", 0, 71, 4},  // rxvt
      {"\x1b[2~", 0, 82, 4},
      {"\x1b[3~", 0, 83, 4},
      {"\x1b[5~", 0, 73, 4},
      {"\x1b[6~", 0, 81, 4},
      {"\x1bOP", 0, 59, 3},
      {"\x1bOS", 0, 62, 3},
      {"\x1b[11~", 0, 59, 5},  // vt220-style F1
      {"\x1b[15~", 0, 63, 5},
      {"\x1b[17~", 0, 64, 5},
      {"\x1b[21~", 0, 68, 5},
      {"\x1b[[A", 0, 59, 4},  // Linux console F1
      {"\x1b[[E", 0, 63, 4},
      {"\x1b[1;5A", 0, 72, 6},  // modified cursor keys count as the key itself
      {"\x1b[1;2P", 0, 59, 6},
      {"\x1bn", 0, 49, 2},  // Alt+N
      {"\x1bN", 0, 49, 2},
      {"\x1bq", 0, 16, 2},
      {"\x1bm", 0, 50, 2},
      {"\x1b"
       "1",
       0, 120, 2},
      {"\x1bOM", 13, 0, 3},  // keypad Enter
      {"\x1bOq", '1', 0, 3},
      {"\x1b\x1b", 27, 0, 1},  // Esc, then the next Esc on its own
      {"\x1b ", 27, 0, 1},
      {"\x1b[Aq", 0, 72, 3},  // only the first key is taken
  };
  for (const KeyCase& c : cases) {
    const DecodedKey key = DecodeKey(c.bytes, false, true);
    EXPECT_EQ(key.status, DecodedKey::Status::kKey) << c.bytes + 1;
    EXPECT_EQ(key.key.ch, c.ch) << c.bytes + 1;
    EXPECT_EQ(key.key.scan, c.scan) << c.bytes + 1;
    EXPECT_EQ(key.consumed, c.consumed) << c.bytes + 1;
  }
}

TEST(KeyDecoder, AnEscapeWaitsForMoreUnlessNothingCame) {
  for (const char* prefix : {"\x1b", "\x1b[", "\x1bO", "\x1b[1", "\x1b[1;5", "\x1b[["}) {
    EXPECT_EQ(DecodeKey(prefix, false, true).status, DecodedKey::Status::kNeedMore) << prefix + 1;
  }
  const DecodedKey lone = DecodeKey("\x1b", true, true);
  EXPECT_EQ(lone.status, DecodedKey::Status::kKey);
  EXPECT_EQ(lone.key.ch, 27);
  const DecodedKey alt_o = DecodeKey("\x1bO", true, true);
  EXPECT_EQ(alt_o.key.scan, 24);
  EXPECT_EQ(DecodeKey("\x1b[1;5", true, true).status, DecodedKey::Status::kIgnored);
}

TEST(KeyDecoder, ReportsThatAreNoKeysAreDropped) {
  // Focus, device attributes, unknown keys; mouse reports (X10: button, column 56 as 'X', row; SGR:
  // press and release) and the markers around a bracketed paste, from a terminal another program
  // left in those modes: each goes whole, and the key after it is decoded afresh.
  const char* const reports[] = {"\x1b[I",         "\x1b[O",        "\x1b[?1;2c",         "\x1b[99~",
                                 "\x1bOz",         "\x1b[M X!",     "\x1b[M\xff\xff\xff", "\x1b[<0;56;10M",
                                 "\x1b[<0;56;10m", "\x1b[<64;1;1M", "\x1b[200~",          "\x1b[201~"};
  for (const char* report : reports) {
    const std::string bytes = std::string(report) + "x";
    const DecodedKey key = DecodeKey(bytes, false, true);
    EXPECT_EQ(key.status, DecodedKey::Status::kIgnored) << report + 1;
    EXPECT_EQ(key.consumed, std::string_view(report).size()) << report + 1;
  }
  // A reply longer than any key (DECRQM, device attributes of many features) goes whole too.
  const std::string long_reply = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28;29;30;31;32;33;34;35;36;37;38;39c";
  EXPECT_EQ(DecodeKey(long_reply + "x", false, true).consumed, long_reply.size());
  EXPECT_EQ(DecodeKey(long_reply + "x", false, true).status, DecodedKey::Status::kIgnored);
  // An X10 report waits for its three bytes; cut short, it is dropped with what came of it.
  EXPECT_EQ(DecodeKey("\x1b[M X", false, true).status, DecodedKey::Status::kNeedMore);
  const DecodedKey cut = DecodeKey("\x1b[M X", true, true);
  EXPECT_EQ(cut.status, DecodedKey::Status::kIgnored);
  EXPECT_EQ(cut.consumed, 5u);
}

// Replies of the terminal to queries (colours, its version, graphics): control strings from their
// introducer (OSC ESC ], DCS ESC P, SOS ESC X, PM ESC ^, APC ESC _) to BEL or ST (ESC \\). Each goes
// whole, however long; none of its bytes is a key (an OSC reply in a latitude once abandoned the
// entry and chose option 1, an XTVERSION reply at the menu ended the program).
TEST(KeyDecoder, ControlStringsAreDroppedWhole) {
  const char* const strings[] = {
      "\x1b]11;rgb:0000/0000/0000\x1b\\",  // OSC colour reply, ended by ST
      "\x1b]10;rgb:ffff/ffff/ffff\a",      // ended by BEL
      "\x1b]0;title\a",
      "\x1bP>|tmux 3.3a\x1b\\",      // DCS: XTVERSION
      "\x1bP1$r0m\x1b\\",            // DCS: DECRQSS
      "\x1b_Gi=1;OK\x1b\\",          // APC: a graphics reply
      "\x1b^privacy\x1b\\",          // PM
      "\x1bXstart of string\x1b\\",  // SOS
      "\x1b]\a",                     // empty
  };
  for (const char* string : strings) {
    const std::string bytes = std::string(string) + "x";
    const DecodedKey key = DecodeKey(bytes, false, true);
    EXPECT_EQ(key.status, DecodedKey::Status::kIgnored) << string + 1;
    EXPECT_EQ(key.consumed, std::string_view(string).size()) << string + 1;
  }
  // A string still coming waits; cut short by silence, what came of it is dropped.
  for (const char* cut : {"\x1b]11;rgb:00", "\x1bP>|tmux", "\x1b_G", "\x1b]11;rgb:0000\x1b", "\x1b]"}) {
    EXPECT_EQ(DecodeKey(cut, false, true).status, DecodedKey::Status::kNeedMore) << cut + 1;
    const DecodedKey dropped = DecodeKey(cut, true, true);
    EXPECT_EQ(dropped.status, DecodedKey::Status::kIgnored) << cut + 1;
    EXPECT_EQ(dropped.consumed, std::string_view(cut).size()) << cut + 1;
  }
  // An escape sequence inside a string ends it; the sequence is then a key of its own.
  EXPECT_EQ(DecodeKey("\x1b]11;rgb\x1b[A", false, true).consumed, 8u);
  EXPECT_EQ(DecodeKey("\x1b]11;rgb\x1b[A", false, true).status, DecodedKey::Status::kIgnored);
  // Alone after the escape wait, ESC P and ESC X are still Alt+P and Alt+X.
  EXPECT_EQ(DecodeKey("\x1bP", true, true).key.scan, 25);
  EXPECT_EQ(DecodeKey("\x1bX", true, true).key.scan, 45);
  EXPECT_EQ(DecodeKey("\x1bp", false, true).key.scan, 25);
}

// Malformed UTF-8 is no character: its first byte is refused on its own, and what follows is decoded
// afresh, so each bad byte costs one refused key and none becomes a key of the menu or an editor.
TEST(KeyDecoder, MalformedUtf8IsRefusedOneByteAtATime) {
  struct MalformedCase {
    const char* what;
    const char* bytes;
    bool no_more_soon;
  };
  const MalformedCase cases[] = {
      {"overlong 'x'", "\xc1\xb8", false},
      {"overlong NUL", "\xc0\x80", false},
      {"overlong three-byte '/'", "\xe0\x80\xaf", false},
      {"overlong four-byte", "\xf0\x8f\xbf\xbf", false},
      {"surrogate U+D800", "\xed\xa0\x80", false},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
      {"no lead byte F5..FF", "\xf5\x80\x80\x80", false},
      {"FF", "\xff", false},
      {"stray continuation", "\x80", false},
      {"stray continuation", "\xbf", false},
      {"a letter where the continuation belongs", "\xc3x", false},
      {"a three-byte form broken in its third byte", "\xe2\x94x", false},
      {"cut short by silence", "\xc3", true},
      {"cut short by silence after two of three", "\xe2\x94", true},
  };
  for (const MalformedCase& c : cases) {
    const DecodedKey key = DecodeKey(c.bytes, c.no_more_soon, true);
    EXPECT_EQ(key.status, DecodedKey::Status::kRefused) << c.what;
    EXPECT_EQ(key.consumed, 1u) << c.what;
  }
  // The byte after a bad lead: a continuation is refused in its turn, a letter is the letter.
  EXPECT_EQ(DecodeKey("\xb8", false, true).status, DecodedKey::Status::kRefused);
  EXPECT_EQ(DecodeKey("x", false, true).key.ch, 'x');
  // The edges of the valid ranges still decode.
  EXPECT_EQ(DecodeKey("\xc2\xa3", false, true).key.ch, 0x9C);  // £, the lowest lead byte
  EXPECT_EQ(DecodeKey("\xe0\xa0\x80", false, true).consumed, 3u);
  EXPECT_EQ(DecodeKey("\xed\x9f\xbf", false, true).consumed, 3u);
  EXPECT_EQ(DecodeKey("\xf0\x90\x80\x80", false, true).consumed, 4u);
  EXPECT_EQ(DecodeKey("\xf4\x8f\xbf\xbf", false, true).consumed, 4u);
  // A sequence whose bytes are still coming waits for them.
  EXPECT_EQ(DecodeKey("\xe2\x94", false, true).status, DecodedKey::Status::kNeedMore);
  // Without UTF-8 every byte is a character of its own.
  EXPECT_EQ(DecodeKey("\xc1\xb8", false, false).key.ch, 0xC1);
}

TEST(KeyDecoder, Utf8CharactersBecomeCodePage437) {
  EXPECT_EQ(DecodeKey("\xc3\xa9", false, true).key.ch, 0x82);  // é
  EXPECT_EQ(DecodeKey("\xc3\xa9", false, true).consumed, 2u);
  EXPECT_EQ(DecodeKey("\xe2\x94\x80", false, true).key.ch, 0xC4);  // ─
  EXPECT_EQ(DecodeKey("\xe2\x82\xac", false, true).key.ch, '?');   // € is not in code page 437
  EXPECT_EQ(DecodeKey("\xf0\x9f\x98\x80", false, true).consumed, 4u);
  EXPECT_EQ(DecodeKey("\xc3", false, true).status, DecodedKey::Status::kNeedMore);
  EXPECT_EQ(DecodeKey("\xe9", false, false).key.ch, 0xE9);  // not UTF-8: the byte itself
}

TEST(CodePage437, GlyphsAndFallbacks) {
  EXPECT_EQ(Cp437ToUnicode(0xDA), U'┌');
  EXPECT_EQ(Cp437ToUnicode(0xC4), U'─');
  EXPECT_EQ(Cp437ToUnicode(0xD9), U'┘');
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
  EXPECT_EQ(Cp437ToUnicode(0x1B), U'←');  // a control byte shows as its glyph
  EXPECT_EQ(Cp437ToUnicode(0x07), U'•');
  EXPECT_EQ(Cp437ToAscii(0xDA), '+');
  EXPECT_EQ(Cp437ToAscii(0xC4), '-');
  EXPECT_EQ(Cp437ToAscii(0xB3), '|');
  EXPECT_EQ(Cp437ToAscii(0x1B), '?');
  std::uint8_t byte = 0;
  ASSERT_TRUE(UnicodeToCp437(U'│', byte));
  EXPECT_EQ(byte, 0xB3);
  EXPECT_FALSE(UnicodeToCp437(U'€', byte));
}

}  // namespace
