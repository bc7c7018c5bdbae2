// The words of a batch line before its comment (a '#' that starts a word), split at blanks and tabs
// as batch splits them for ReadPoint: the reference the one-pass line reading is checked against.
#pragma once

#include <string_view>
#include <vector>

inline std::vector<std::string_view> LineWords(std::string_view line) {
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < line.size();) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    if (i < line.size() && line[i] == '#') break;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t')
      ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}
