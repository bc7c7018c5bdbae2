/*
 * Tells the two log forms apart by a log's first bytes, and judges whether text is blank.
 */
#include "logs/adif_copy.h"

bool LooksLikeAdx(std::string_view first) {
  // The mark stands before any blanks, so it goes first; substr clips, so a shorter text is no
  // error.
  if (first.substr(0, 3) == "\xEF\xBB\xBF") first.remove_prefix(3);
  while (!first.empty() &&
         (first.front() == ' ' || first.front() == '\t' || first.front() == '\r' || first.front() == '\n'))
    first.remove_prefix(1);
  const auto starts = [&](std::string_view prefix) {
    return first.size() >= prefix.size() && SameAdifName(first.substr(0, prefix.size()), prefix);
  };
  return starts("<?xml") || starts("<ADX");
}

bool IsBlankText(std::string_view text) {
  for (const char ch : text)
    if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n') return false;
  return true;
}
