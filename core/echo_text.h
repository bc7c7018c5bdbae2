// Outside bytes (a log's line, an argument, an environment variable) made safe to echo to a terminal.
#pragma once

#include <string>
#include <string_view>

// `bytes` with nothing a terminal could act on, and readable back unambiguously:
// - printable ASCII and well-formed UTF-8 stay as they are, the backslash excepted, which is `\\`;
// - a C0 control or DEL is `\x1b`-style (two lower-case hex digits of the byte);
// - a C1 control written as UTF-8 (U+0080 to U+009F) is `\u009b`-style, the character it is;
// - any byte that is not part of well-formed UTF-8 (a lone 0x9b among them) is `\x9b`-style, the
//   byte it is.
// So `\x9b` is one raw byte and `\u009b` the two bytes C2 9B, and a backslash in the text never
// begins an escape of its own. A line end is escaped too: the caller writes its own.
std::string EscapedForTerminal(std::string_view bytes);
