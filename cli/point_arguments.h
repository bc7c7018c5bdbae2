// The points of a command line: its arguments (or a --from) read as POINTs, with the message and
// the status a fault deserves.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/point_text.h"

// The blank-separated tokens of a text.
std::vector<std::string_view> Tokens(std::string_view text);
// The same into `tokens`, which keeps its room from line to line.
void SplitTokens(std::string_view text, std::vector<std::string_view>& tokens);
// The tokens of all the arguments, in order.
std::vector<std::string_view> ArgumentTokens(const std::vector<std::string>& arguments);

// Reads exactly `wanted` points of `tokens` onto `points`; false with a message and the status it
// deserves (usage for a missing or extra token, bad data for a point that is none) otherwise.
bool ReadPoints(const std::vector<std::string_view>& tokens, std::size_t wanted, HomeLocation& home,
                std::vector<CliPoint>& points, std::string& error, int& status);

// The points of the command's arguments; false (with the message written and the status set) when
// they are not `wanted` good points.
bool ArgumentPoints(const std::vector<std::string>& arguments, std::size_t wanted,
                    std::vector<CliPoint>& points, std::FILE* err, int& status);

// The point of --from when it is given (an empty one is no point); false (with the message written
// and the status set) when it is not one good point.
bool FromPoint(bool given, const std::string& text, HomeLocation& home, std::optional<CliPoint>& from,
               std::FILE* err, int& status);
