// A client of hamlib's rotctld over TCP, in its plain protocol: one command a line, answers as lines,
// errors as "RPRT n". Every wait ends at one deadline, so a rotctld that never answers cannot hold a
// script up. Every answer is checked before it is used; the messages quote its bytes as they came,
// for the caller to escape.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

// Where rotctld listens; rotctld's own default port.
struct RotctldAddress {
  std::string host = "localhost";
  std::string port = "4533";
};

// "host", "host:port", "[IPv6]" or "[IPv6]:port"; an IPv6 literal without brackets ("::1", two or more
// colons) is a host alone. The port is a number from 1 to 65535. False with a message otherwise.
bool ParseRotctldAddress(std::string_view text, RotctldAddress& address, std::string& error);

// "host:port", or "[host]:port" for an IPv6 literal.
std::string AddressText(const RotctldAddress& address);

struct RotatorRange {
  double min_az = 0, max_az = 0;
};

struct RotatorPosition {
  double az = 0, el = 0;
};

class RotctldClient {
 public:
  using Clock = std::chrono::steady_clock;

  // Every connection, write and read ends by `deadline`.
  explicit RotctldClient(Clock::time_point deadline) : deadline_(deadline) {}
  ~RotctldClient();
  RotctldClient(const RotctldClient&) = delete;
  RotctldClient& operator=(const RotctldClient&) = delete;

  bool Connect(const RotctldAddress& address, std::string& error);
  // The rotator's azimuth range, from \dump_state.
  bool ReadRange(RotatorRange& range, std::string& error);
  // `p`: where the rotator stands.
  bool ReadPosition(RotatorPosition& position, std::string& error);
  // `P az el`, both with two decimals; true once rotctld answers RPRT 0.
  bool SetPosition(double az, double el, std::string& error);

 private:
  bool Send(const std::string& command, std::string& error);
  // One answer line without its line end.
  bool ReadLine(std::string& line, std::string& error);
  // A number of degrees in an answer to `command`.
  bool ReadDegrees(std::string_view text, const char* command, double& value, std::string& error) const;
  // The error of an "RPRT n" line with n not 0; false for any other line.
  bool Refusal(std::string_view line, const char* command, std::string& error) const;

  Clock::time_point deadline_;
  int socket_ = -1;
  std::string peer_;
  std::string pending_;  // bytes read past the last line
};
