// Fixtures the in-process tests and the end-to-end tests share.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// DB.DAT for FN31pr (41.714 N, 72.727 W) as the program writes it: with it the program starts at
// the menu.
inline constexpr const char* kFn31prFile = " 4.17140000000000E+0001\r\n 7.27270000000000E+0001\r\nFN31PR\r\n";

// A file's bytes, whole ("" for a file that cannot be read), and a file made to hold exactly `bytes`.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}
inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
