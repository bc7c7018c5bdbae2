#include "console/key_decoder.h"

#include "console/cp437.h"

namespace {

using Status = DecodedKey::Status;

constexpr char kBell = 7;  // ends a control string, as ST does

DecodedKey Char(std::uint8_t ch, std::size_t consumed) {
  return {Status::kKey, KeyPress{ch, 0}, consumed};
}
DecodedKey Scan(std::uint8_t code, std::size_t consumed) {
  return {Status::kKey, KeyPress{0, code}, consumed};
}
DecodedKey Ignored(std::size_t consumed) {
  return {Status::kIgnored, {}, consumed};
}
DecodedKey Refused() {
  return {Status::kRefused, {}, 1};
}
DecodedKey NeedMore() {
  return {};
}

// The PC scan code of Alt with a letter or a digit; 0 when there is none.
std::uint8_t AltScan(char ch) {
  static constexpr char kRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";  // scan codes from 16
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  if (ch >= 'a' && ch <= 'z') {
    for (std::uint8_t i = 0; i < sizeof kRows - 1; ++i) {
      if (kRows[i] == ch) return static_cast<std::uint8_t>(16 + i);
    }
  }
  if (ch >= '1' && ch <= '9') return static_cast<std::uint8_t>(120 + (ch - '1'));
  if (ch == '0') return 129;
  return 0;
}

// The final letter of a cursor or SS3 sequence (ESC [ A, ESC O P, ...).
std::uint8_t LetterScan(char final) {
  switch (final) {
    case 'A':
      return scan::kUp;
    case 'B':
      return scan::kDown;
    case 'C':
      return scan::kRight;
    case 'D':
      return scan::kLeft;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<std::uint8_t>(scan::kF1 + (final - 'P'));
    default:
      return 0;
  }
}

// ESC [ n ~, as xterm, rxvt and the Linux console send the editing and function keys.
std::uint8_t TildeScan(int n) {
  switch (n) {
    case 1:
    case 7:
      return scan::kHome;
    case 2:
      return scan::kInsert;
    case 3:
      return scan::kDelete;
    case 4:
    case 8:
      return scan::kEnd;
    case 5:
      return scan::kPageUp;
    case 6:
      return scan::kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<std::uint8_t>(scan::kF1 + (n - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<std::uint8_t>(scan::kF1 + 5 + (n - 17));
    case 23:
      return scan::kF11;
    case 24:
      return scan::kF12;
    default:
      return 0;
  }
}

DecodedKey DecodeCsi(std::string_view bytes) {
  // bytes starts with ESC [
  if (bytes.size() < 3) return NeedMore();
  if (bytes[2] == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (bytes.size() < 4) return NeedMore();
    const char letter = bytes[3];
    if (letter >= 'A' && letter <= 'E') return Scan(static_cast<std::uint8_t>(scan::kF1 + (letter - 'A')), 4);
    return Ignored(4);
  }
  // An X10 mouse report, ESC [ M and three bytes (button, column, row, each offset by 32), sent by a
  // terminal that another program left in mouse mode. Its bytes are no keys: a click in column 56
  // would otherwise type an X.
  if (bytes[2] == 'M') return bytes.size() < 6 ? NeedMore() : Ignored(6);
  int first_parameter = -1;
  int value = 0;
  bool in_number = false;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const auto ch = static_cast<unsigned char>(bytes[i]);
    if (ch >= '0' && ch <= '9') {
      value = value * 10 + (ch - '0');
      if (value > 9999) value = 9999;
      in_number = true;
    } else if (ch >= 0x20 && ch <= 0x3F) {  // separators and private markers
      if (first_parameter < 0) first_parameter = in_number ? value : 0;
      value = 0;
      in_number = false;
    } else if (ch >= 0x40 && ch <= 0x7E) {
      if (first_parameter < 0) first_parameter = in_number ? value : 0;
      std::uint8_t code = ch == '~' ? TildeScan(first_parameter) : LetterScan(static_cast<char>(ch));
      return code != 0 ? Scan(code, i + 1) : Ignored(i + 1);
    } else {
      return Ignored(i);  // a broken sequence: drop what came so far, decode the rest afresh
    }
  }
  return NeedMore();
}

DecodedKey DecodeSs3(std::string_view bytes) {
  // bytes starts with ESC O
  if (bytes.size() < 3) return NeedMore();
  const char final = bytes[2];
  if (std::uint8_t code = LetterScan(final); code != 0) return Scan(code, 3);
  if (final == 'M') return Char(ascii::kEnter, 3);  // keypad Enter
  if (final >= 'p' && final <= 'y') return Char(static_cast<std::uint8_t>('0' + (final - 'p')), 3);  // keypad
  if (final == 'n') return Char('.', 3);
  if (final == 'k') return Char('+', 3);
  if (final == 'm') return Char('-', 3);
  return Ignored(3);
}

// A control string: OSC (ESC ]), DCS (ESC P), SOS (ESC X), PM (ESC ^) or APC (ESC _), up to BEL
// or ST (ESC \). Terminals send them as replies to queries (colours, XTVERSION, graphics); none of
// their bytes is a key, so the whole string goes. An ESC that starts anything but ST ends the string
// before it. Cut short by the escape wait, what came is dropped; ESC P and ESC X alone are Alt keys.
DecodedKey DecodeControlString(std::string_view bytes, bool no_more_soon) {
  if (bytes.size() == 2 && no_more_soon) {
    if (std::uint8_t code = AltScan(bytes[1]); code != 0) return Scan(code, 2);
  }
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    if (bytes[i] == kBell) return Ignored(i + 1);
    if (static_cast<std::uint8_t>(bytes[i]) != ascii::kEsc) continue;
    if (i + 1 == bytes.size()) break;
    return bytes[i + 1] == '\\' ? Ignored(i + 2) : Ignored(i);
  }
  return no_more_soon ? Ignored(bytes.size()) : NeedMore();
}

bool IsStringIntroducer(char ch) {
  return ch == ']' || ch == 'P' || ch == 'X' || ch == '^' || ch == '_';
}

DecodedKey DecodeEscape(std::string_view bytes, bool no_more_soon) {
  if (bytes.size() == 1) return no_more_soon ? Char(ascii::kEsc, 1) : NeedMore();
  const char second = bytes[1];
  if (IsStringIntroducer(second)) return DecodeControlString(bytes, no_more_soon);
  if (second == '[' || second == 'O') {
    const DecodedKey key = second == '[' ? DecodeCsi(bytes) : DecodeSs3(bytes);
    if (key.status != Status::kNeedMore || !no_more_soon) return key;
    if (bytes.size() == 2 && second == 'O') return Scan(AltScan('o'), 2);
    return Ignored(bytes.size());  // a sequence cut short: drop it
  }
  if (std::uint8_t code = AltScan(second); code != 0) return Scan(code, 2);
  return Char(ascii::kEsc, 1);  // Esc, then whatever follows as a key of its own
}

// A UTF-8 character as its code page 437 byte; characters code page 437 lacks arrive as '?'.
// Malformed input is no character: overlong forms (C0 B8 would be a disguised 'x'), surrogates,
// code points above U+10FFFF, stray continuation bytes and sequences cut short are refused one
// byte at a time, and the bytes after a bad lead are decoded afresh.
DecodedKey DecodeUtf8(std::string_view bytes, bool no_more_soon) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  // The range the second byte must fall in, narrower than 80..BF after E0, ED, F0 and F4.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // below: overlong
    if (lead == 0xED) high = 0x9F;  // above: surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // below: overlong
    if (lead == 0xF4) high = 0x8F;  // above: beyond U+10FFFF
  } else {
    return Refused();  // a continuation byte on its own, C0, C1, F5..FF
  }
  char32_t code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return no_more_soon ? Refused() : NeedMore();
    const auto next = static_cast<unsigned char>(bytes[i]);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return Refused();
    code_point = (code_point << 6) | (next & 0x3F);
  }
  std::uint8_t byte = '?';
  if (!UnicodeToCp437(code_point, byte)) byte = '?';
  return Char(byte, length);
}

}  // namespace

DecodedKey DecodeKey(std::string_view bytes, bool no_more_soon, bool utf8) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  switch (first) {
    case ascii::kEsc:
      return DecodeEscape(bytes, no_more_soon);
    case 127:  // most terminals send DEL for Backspace
      return Char(ascii::kBackspace, 1);
    case 10:  // Enter where the terminal still maps CR to LF
      return Char(ascii::kEnter, 1);
    default:
      break;
  }
  if (first >= 0x80 && utf8) return DecodeUtf8(bytes, no_more_soon);
  return Char(first, 1);
}
