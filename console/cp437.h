// Code page 437, the character set of the screen cells.
#pragma once

#include <cstdint>

// The Unicode character a cell byte shows as.
char32_t Cp437ToUnicode(std::uint8_t byte);
// The cell byte of a Unicode character; returns false when code page 437 has no such character.
bool UnicodeToCp437(char32_t code_point, std::uint8_t& byte);
// What a cell byte shows as on a terminal that cannot show Unicode: box drawing as + - |, printable
// ASCII as itself, everything else as '?'.
char Cp437ToAscii(std::uint8_t byte);
