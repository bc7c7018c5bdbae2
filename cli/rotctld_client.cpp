/*
 * Talks to a rotctld server over one TCP connection with short text commands and line answers, to
 * read a rotator's azimuth range and position and to send it a new one. Connect comes first, since
 * it opens socket_ and sets peer_, which the error messages quote. Each command then goes out
 * through Send and its answer comes back through ReadLine, with Refusal and ReadDegrees judging
 * the text. The waits in WaitFor all run against the one deadline_, so time spent on an early step
 * is gone for later ones. Functions that can fail return false and put a message in `error`.
 */
#include "cli/rotctld_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "cli/results.h"
#include "core/number_text.h"

namespace {

// An answer line longer than this, or a \dump_state longer than this many lines, is no rotctld's.
constexpr std::size_t kLongestLine = 512;
constexpr int kMostStateLines = 100;
// Larger numbers of degrees are no rotator's, and would only make nonsense of the arithmetic.
constexpr double kLargestDegrees = 1e5;

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The milliseconds left until `deadline`, 0 once it has passed.
int MillisecondsUntil(RotctldClient::Clock::time_point deadline) {
  // The cast drops fractions, so 0.4 ms left counts as 0 and poll only looks without waiting.
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - RotctldClient::Clock::now()).count();
  // poll takes a negative timeout as "wait for ever", so a passed deadline must become 0.
  if (left <= 0) return 0;
  // Capped at 2^30 ms, about 12 days, so that the count fits poll's int.
  return left > 1 << 30 ? 1 << 30 : static_cast<int>(left);
}

// Waits for `events` on `socket` until the deadline: 1 ready, 0 time is up, -1 a poll error.
int WaitFor(int socket, short events, RotctldClient::Clock::time_point deadline) {
  for (;;) {
    pollfd entry{socket, events, 0};
    const int ready = poll(&entry, 1, MillisecondsUntil(deadline));
    // A signal cut the wait short. The next round works out the time left afresh, so repeated
    // signals cannot stretch the deadline.
    if (ready < 0 && errno == EINTR) continue;
    return ready < 0 ? -1 : ready;
  }
}

std::string TwoDecimals(double value) {
  return SignedText(value, 2);
}

}  // namespace

// Splits HOST, HOST:PORT or [IPv6]:PORT. `address` is written only on success, and without a port
// it gets RotctldAddress's default one.
bool ParseRotctldAddress(std::string_view text, RotctldAddress& address, std::string& error) {
  RotctldAddress parsed;
  std::string_view host = text, port;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
      error = "--rotctld \"" + std::string(text) + "\": the \"[\" of an IPv6 address has no \"]\"";
      return false;
    }
    // "[::1]:4533" has its "]" at 4, so the host is "::1" and the rest ":4533".
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') {
        error = "--rotctld \"" + std::string(text) + "\": only \":PORT\" may follow \"]\"";
        return false;
      }
      port = rest.substr(1);
      if (port.empty()) port = "?";  // "[::1]:" names no port
    }
  } else if (const std::size_t colon = text.find(':');
             colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos) {
    // Only text with exactly one colon is split here. A bare "::1" has more, so it stays whole as
    // the host and takes the default port.
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    // An empty port means "none given" further down, so "host:" gets a mark that fails the digit
    // check instead of passing for the default.
    if (port.empty()) port = "?";
  }
  if (host.empty()) {
    error = "--rotctld \"" + std::string(text) + "\": no host (HOST, HOST:PORT or [IPv6]:PORT)";
    return false;
  }
  parsed.host = std::string(host);
  if (!port.empty()) {
    // The length is checked before std::stoi runs: five digits make at most 99999, which cannot
    // overflow an int.
    if (!AllDigits(port) || port.size() > 5 || std::stoi(std::string(port)) < 1 ||
        std::stoi(std::string(port)) > 65535) {
      error = "--rotctld \"" + std::string(text) + "\": the port is a number from 1 to 65535";
      return false;
    }
    parsed.port = std::string(port);
  }
  address = parsed;
  return true;
}

std::string AddressText(const RotctldAddress& address) {
  // Only an IPv6 host contains a colon. It gets its brackets back, so "::1" and "4533" give
  // "[::1]:4533".
  const bool ipv6 = address.host.find(':') != std::string::npos;
  return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + address.port;
}

RotctldClient::~RotctldClient() {
  if (socket_ >= 0) close(socket_);
}

bool RotctldClient::Connect(const RotctldAddress& address, std::string& error) {
  peer_ = AddressText(address);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int status = getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found);
      status != 0) {
    error = "cannot find rotctld's host \"" + std::string(address.host) +
            "\": " + (status == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(status));
    return false;
  }
  // Each address in turn, as "localhost" may be both ::1 and 127.0.0.1 and rotctld listen on one.
  std::string last = "no address";
  for (const addrinfo* entry = found; entry != nullptr && socket_ < 0; entry = entry->ai_next) {
    // Non-blocking, so that connect, send and recv return at once and the waiting is left to
    // WaitFor, which knows the deadline.
    const int candidate =
        socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, entry->ai_protocol);
    if (candidate < 0) {
      last = std::strerror(errno);
      continue;
    }
    int status = connect(candidate, entry->ai_addr, entry->ai_addrlen);
    if (status != 0 && errno == EINPROGRESS) {
      // A connection in progress makes the socket writable when it succeeds and also when it
      // fails; SO_ERROR then tells which.
      const int ready = WaitFor(candidate, POLLOUT, deadline_);
      int problem = 0;
      socklen_t length = sizeof problem;
      if (ready == 0) {
        problem = ETIMEDOUT;
      } else if (ready < 0 || getsockopt(candidate, SOL_SOCKET, SO_ERROR, &problem, &length) != 0) {
        problem = errno;
      }
      status = problem == 0 ? 0 : -1;
      // Puts the outcome where an immediate failure of connect leaves it, so the code below reads
      // both the same way.
      errno = problem;
    }
    if (status == 0) {
      socket_ = candidate;
    } else {
      // The text is taken before close, which may change errno.
      last = errno == ETIMEDOUT ? "no answer in time (--timeout)" : std::strerror(errno);
      close(candidate);
    }
  }
  freeaddrinfo(found);
  if (socket_ < 0) {
    error = "cannot connect to rotctld at " + peer_ + ": " + last;
    return false;
  }
  return true;
}

bool RotctldClient::Send(const std::string& command, std::string& error) {
  const std::string line = command + "\n";
  std::size_t sent = 0;
  while (sent < line.size()) {
    // send may take only part of the line, hence the loop from `sent`. MSG_NOSIGNAL turns a closed
    // connection into an error return; otherwise SIGPIPE would by default end the program.
    const ssize_t wrote = send(socket_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (wrote > 0) {
      sent += static_cast<std::size_t>(wrote);
      continue;
    }
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (WaitFor(socket_, POLLOUT, deadline_) > 0) continue;
      error = "rotctld at " + peer_ + " took no command in time (--timeout)";
      return false;
    }
    error = "cannot send to rotctld at " + peer_ + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool RotctldClient::ReadLine(std::string& line, std::string& error) {
  for (;;) {
    // One recv may bring several lines. After "10.0\n20.0\n" the first call returns "10.0", and
    // the next finds "20.0" in pending_ without touching the socket.
    if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
      line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    // Reached only while no newline has come, so pending_ never grows past 512 + 1024 = 1536
    // bytes.
    if (pending_.size() > kLongestLine) {
      error = "rotctld at " + peer_ + " sent a line too long to be an answer";
      return false;
    }
    const int ready = WaitFor(socket_, POLLIN, deadline_);
    if (ready == 0) {
      error = "rotctld at " + peer_ + " did not answer in time (--timeout)";
      return false;
    }
    char buffer[1024];
    const ssize_t got = ready < 0 ? -1 : recv(socket_, buffer, sizeof buffer, 0);
    if (got > 0) {
      pending_.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    error = "rotctld at " + peer_ +
            (got == 0 ? std::string(" closed the connection") : ": " + std::string(std::strerror(errno)));
    return false;
  }
}

// True means a refusal, with `error` set. "RPRT 0" reports success, so it returns false like
// ordinary data and the caller decides what it means there.
bool RotctldClient::Refusal(std::string_view line, const char* command, std::string& error) const {
  if (line.substr(0, 5) != "RPRT ") return false;
  if (line == "RPRT 0") return false;
  error = "rotctld at " + peer_ + " refused " + command + ": " + std::string(line);
  return true;
}

bool RotctldClient::ReadDegrees(std::string_view text, const char* command, double& value,
                                std::string& error) const {
  const ParsedNumber number = ParseNumberText(text);
  if (!text.empty() && number.valid() && Abs(number.value) <= kLargestDegrees) {
    value = static_cast<double>(number.value);
    return true;
  }
  error = "rotctld at " + peer_ + " answered " + command + " with \"" + std::string(text) +
          "\", not a number of degrees";
  return false;
}

bool RotctldClient::ReadRange(RotatorRange& range, std::string& error) {
  const char* command = "\\dump_state";
  if (!Send(command, error)) return false;
  std::string line;
  if (!ReadLine(line, error) || Refusal(line, command, error)) return false;
  // The first line is the protocol's version: 0 (hamlib before 4) gives the model and then min_az,
  // max_az, min_el and max_el as bare numbers; later versions "key=value" lines ending in "done".
  if (!AllDigits(line)) {
    error = "rotctld at " + peer_ + " answered " + command + " with \"" + std::string(line) +
            "\", not a protocol version";
    return false;
  }
  const bool bare = line == "0";
  if (!ReadLine(line, error)) return false;  // the model
  bool have_min = false, have_max = false;
  for (int count = 0;; ++count) {
    if (bare && count == 4) break;
    if (count == kMostStateLines) {
      error = "rotctld at " + peer_ + " did not end its " + command;
      return false;
    }
    if (!ReadLine(line, error) || Refusal(line, command, error)) return false;
    if (!bare && (line == "done" || line == "RPRT 0")) break;
    // Both views point into `line` and hold only until the next ReadLine. A later-version line
    // without "=" keeps an empty key and is passed over.
    std::string_view key, value = line;
    if (bare) {
      key = count == 0 ? "min_az" : count == 1 ? "max_az" : "";
    } else if (const std::size_t equals = line.find('='); equals != std::string::npos) {
      key = std::string_view(line).substr(0, equals);
      value = std::string_view(line).substr(equals + 1);
    }
    if (key == "min_az") {
      if (!ReadDegrees(value, command, range.min_az, error)) return false;
      have_min = true;
    } else if (key == "max_az") {
      if (!ReadDegrees(value, command, range.max_az, error)) return false;
      have_max = true;
    }
  }
  // Equal or reversed limits are rejected as well as missing ones. `range` may already be partly
  // filled on failure, so use it only after true.
  if (!have_min || !have_max || !(range.min_az < range.max_az)) {
    error = "rotctld at " + peer_ + " gave no azimuth range in its " + command;
    return false;
  }
  return true;
}

bool RotctldClient::ReadPosition(RotatorPosition& position, std::string& error) {
  const char* command = "p";
  if (!Send(command, error)) return false;
  std::string az, el;
  // The || chain keeps the reads in the order of the answer, azimuth line and then elevation line,
  // and stops at the first failure.
  if (!ReadLine(az, error) || Refusal(az, command, error) || !ReadDegrees(az, command, position.az, error) ||
      !ReadLine(el, error) || !ReadDegrees(el, command, position.el, error))
    return false;
  return true;
}

bool RotctldClient::SetPosition(double az, double el, std::string& error) {
  const std::string command = "P " + TwoDecimals(az) + " " + TwoDecimals(el);
  if (!Send(command, error)) return false;
  std::string line;
  if (!ReadLine(line, error) || Refusal(line, command.c_str(), error)) return false;
  // Refusal lets through lines that are no report at all, so success needs this exact match. It
  // means rotctld accepted the command; nothing here waits for the rotator to arrive.
  if (line != "RPRT 0") {
    error = "rotctld at " + peer_ + " answered \"" + command + "\" with \"" + std::string(line) + "\"";
    return false;
  }
  return true;
}
