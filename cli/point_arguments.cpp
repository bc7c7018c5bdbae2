/*
 * Splits text at blanks and reads an exact number of points from the tokens. The tokens are views
 * into the caller's text, which must outlive them. ReadPoints sets the message and status, and
 * ArgumentPoints and FromPoint print that message.
 */
#include "cli/point_arguments.h"

#include "cli/plumbing.h"

void SplitTokens(std::string_view line, std::vector<std::string_view>& tokens) {
  tokens.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t')
      ++i;
    // Trailing blanks leave i equal to start at the end of the line, so no empty token is added:
    // "a  b " gives "a" and "b".
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
}

std::vector<std::string_view> Tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  SplitTokens(text, tokens);
  return tokens;
}

std::vector<std::string_view> ArgumentTokens(const std::vector<std::string>& arguments) {
  std::vector<std::string_view> views;
  for (const std::string& argument : arguments)
    for (std::string_view token : Tokens(argument))
      views.push_back(token);
  return views;
}

bool ReadPoints(const std::vector<std::string_view>& tokens, std::size_t wanted, HomeLocation& home,
                std::vector<CliPoint>& points, std::string& error, int& status) {
  std::size_t next = 0;
  // Points already in the vector count toward `wanted`: with one there and `wanted` 2, a single
  // point is read.
  while (points.size() < wanted) {
    if (next >= tokens.size()) {
      error = wanted == 1 ? "a point is missing" : "two points are needed";
      status = exit_status::kUsage;
      return false;
    }
    CliPoint point;
    // ReadPoint moves `next` past the tokens it takes: one for "home", two for a separate latitude
    // and longitude.
    if (!ReadPoint(tokens, next, home, point, error)) {
      status = exit_status::kFailed;
      return false;
    }
    points.push_back(point);
  }
  if (next < tokens.size()) {
    error = "unexpected \"" + std::string(tokens[next]) + "\" after the point" + (wanted == 1 ? "" : "s");
    status = exit_status::kUsage;
    return false;
  }
  return true;
}

bool ArgumentPoints(const std::vector<std::string>& arguments, std::size_t wanted,
                    std::vector<CliPoint>& points, std::FILE* err, int& status) {
  HomeLocation home;
  std::string error;
  if (ReadPoints(ArgumentTokens(arguments), wanted, home, points, error, status)) return true;
  Complain(err, error);
  return false;
}

bool FromPoint(bool given, const std::string& text, HomeLocation& home, std::optional<CliPoint>& from,
               std::FILE* err, int& status) {
  if (!given) return true;
  std::vector<CliPoint> points;
  std::string error;
  // An empty text yields no tokens, so it fails here with the usage status; `from` is set only on
  // success.
  if (!ReadPoints(Tokens(text), 1, home, points, error, status)) {
    Complain(err, "--from: " + error);
    return false;
  }
  from = points.front();
  return true;
}
