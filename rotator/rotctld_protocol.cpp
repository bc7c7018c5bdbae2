/*
 * Turns an address option into host and port, and reads rotctld's answers one line at a time. Each
 * multi-line reader keeps its progress in its own members, so an object serves one answer and must
 * get the lines in the order they came. The readers share two checks, one for a refusal and one
 * for a number of degrees, which write the error themselves, so a caller only passes the failure
 * on.
 */
#include "rotator/rotctld_protocol.h"

#include <string>

#include "core/number_text.h"

namespace {

// A \dump_state longer than this many lines is no rotctld's.
constexpr int kMostStateLines = 100;
// Larger numbers of degrees are no rotator's, and would only make nonsense of the arithmetic.
constexpr double kLargestDegrees = 1e5;

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool ParseRotctldAddress(std::string_view text, RotctldAddress& address, std::string& error) {
  RotctldAddress parsed;
  // An empty port means none was given, and the default port of the parsed address then stands.
  std::string_view host = text, port;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
      error = "--rotctld \"" + std::string(text) + "\": the \"[\" of an IPv6 address has no \"]\"";
      return false;
    }
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') {
        error = "--rotctld \"" + std::string(text) + "\": only \":PORT\" may follow \"]\"";
        return false;
      }
      port = rest.substr(1);
      // Not being a digit, "?" fails the port check below; left empty, the port would count as not
      // given and the default would be taken silently.
      if (port.empty()) port = "?";  // "[::1]:" names no port
    }
  } else if (const std::size_t colon = text.find(':');
             colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (port.empty()) port = "?";
  }
  if (host.empty()) {
    error = "--rotctld \"" + std::string(text) + "\": no host (HOST, HOST:PORT or [IPv6]:PORT)";
    return false;
  }
  parsed.host = std::string(host);
  if (!port.empty()) {
    // The length is tested before std::stoi runs, so at most five digits are converted and a long
    // run of digits cannot make it throw.
    if (!AllDigits(port) || port.size() > 5 || std::stoi(std::string(port)) < 1 ||
        std::stoi(std::string(port)) > 65535) {
      error = "--rotctld \"" + std::string(text) + "\": the port is a number from 1 to 65535";
      return false;
    }
    parsed.port = std::string(port);
  }
  // The caller's address is written only here, so a refused text leaves it as it was.
  address = parsed;
  return true;
}

std::string AddressText(const RotctldAddress& address) {
  const bool ipv6 = address.host.find(':') != std::string::npos;
  return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + address.port;
}

bool RotctldAnswer::Refusal(std::string_view line, std::string_view command, std::string& error) const {
  // "RPRT 0" is not a refusal, and each reader decides what it means: the end of a keyed state
  // dump, or success for a set position.
  if (line.substr(0, 5) != "RPRT ") return false;
  if (line == "RPRT 0") return false;
  error = Peer() + " refused " + std::string(command) + ": " + std::string(line);
  return true;
}

bool RotctldAnswer::ReadDegrees(std::string_view text, std::string_view command, double& value,
                                std::string& error) const {
  const ParsedNumber number = ParseNumberText(text);
  // The value is stored only once the text has passed, so a failed read leaves the caller's number
  // untouched.
  if (!text.empty() && number.valid() && Abs(number.value) <= kLargestDegrees) {
    value = static_cast<double>(number.value);
    return true;
  }
  error = Peer() + " answered " + std::string(command) + " with \"" + std::string(text) +
          "\", not a number of degrees";
  return false;
}

AnswerStatus DumpStateAnswer::Line(std::string_view line, std::string& error) {
  // Sent with its backslash, named without it: every message is escaped whole, and a backslash of
  // our own would show doubled.
  constexpr std::string_view command = "dump_state";
  switch (stage_) {
    case Stage::kVersion:
      if (Refusal(line, command, error)) return AnswerStatus::kFailed;
      // The first line is the protocol's version: 0 (hamlib before 4) gives the model and then min_az,
      // max_az, min_el and max_el as bare numbers; later versions "key=value" lines ending in "done".
      if (!AllDigits(line)) {
        error = Peer() + " answered " + std::string(command) + " with \"" + std::string(line) +
                "\", not a protocol version";
        return AnswerStatus::kFailed;
      }
      bare_ = line == "0";
      stage_ = Stage::kModel;
      return AnswerStatus::kMore;
    case Stage::kModel:
      stage_ = Stage::kValues;  // the model's line, whatever it says
      return AnswerStatus::kMore;
    case Stage::kValues:
      break;
  }
  // Both ends must have been read, since the range starts as 0 to 0 and a missing end would pass
  // for a real 0. The strict comparison also refuses a range of no width.
  const auto finish = [&] {
    if (!have_min_ || !have_max_ || !(range_.min_az < range_.max_az)) {
      error = Peer() + " gave no azimuth range in its " + std::string(command);
      return AnswerStatus::kFailed;
    }
    return AnswerStatus::kDone;
  };
  // The local count is this line's index from 0, while the member already includes the line. In
  // the bare form indexes 0 and 1 are the azimuth ends, 2 and 3 are passed over, and the member
  // reaching 4 ends the answer.
  const int count = count_++;
  if (Refusal(line, command, error)) return AnswerStatus::kFailed;
  if (!bare_ && (line == "done" || line == "RPRT 0")) return finish();
  std::string_view key, value = line;
  if (bare_) {
    key = count == 0 ? "min_az" : count == 1 ? "max_az" : "";
  } else if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
    key = line.substr(0, equals);
    value = line.substr(equals + 1);
  }
  // Lines with another key, or with none, fall through and only add to the count, so further
  // settings in the dump do no harm. A repeated key replaces the earlier value.
  if (key == "min_az") {
    if (!ReadDegrees(value, command, range_.min_az, error)) return AnswerStatus::kFailed;
    have_min_ = true;
  } else if (key == "max_az") {
    if (!ReadDegrees(value, command, range_.max_az, error)) return AnswerStatus::kFailed;
    have_max_ = true;
  }
  if (bare_ && count_ == 4) return finish();
  // Bounds an answer that never ends: the hundredth line after the model fails unless it is the
  // closing one, which has returned above.
  if (count_ == kMostStateLines) {
    error = Peer() + " did not end its " + std::string(command);
    return AnswerStatus::kFailed;
  }
  return AnswerStatus::kMore;
}

AnswerStatus PositionAnswer::Line(std::string_view line, std::string& error) {
  constexpr std::string_view command = "p";
  // Only the first line is checked for a refusal, as that comes in place of the azimuth. An RPRT
  // line in second place still fails, since it is no number.
  if (lines_++ == 0) {
    if (Refusal(line, command, error) || !ReadDegrees(line, command, position_.az, error))
      return AnswerStatus::kFailed;
    return AnswerStatus::kMore;
  }
  return ReadDegrees(line, command, position_.el, error) ? AnswerStatus::kDone : AnswerStatus::kFailed;
}

// The command is built once, so the text sent and the text quoted in an error are the same.
SetPositionAnswer::SetPositionAnswer(std::string peer, double az, double el)
    : RotctldAnswer(std::move(peer)), command_("P " + SignedText(az, 2) + " " + SignedText(el, 2)) {}

AnswerStatus SetPositionAnswer::Line(std::string_view line, std::string& error) {
  if (Refusal(line, command_, error)) return AnswerStatus::kFailed;
  if (line != "RPRT 0") {
    error = Peer() + " answered \"" + command_ + "\" with \"" + std::string(line) + "\"";
    return AnswerStatus::kFailed;
  }
  return AnswerStatus::kDone;
}
