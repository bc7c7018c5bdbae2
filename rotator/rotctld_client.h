// A client of hamlib's rotctld over TCP: it looks the host up, connects, sends command lines and reads
// answer lines, every wait ending at one deadline, so a rotctld that never answers cannot hold a
// script up. What the lines mean is rotctld_protocol.h's.
#pragma once

#include <chrono>
#include <string>

#include "rotator/rotctld_protocol.h"

class RotctldClient {
 public:
  using Clock = std::chrono::steady_clock;

  // Every look-up, connection, write and read ends by `deadline`.
  explicit RotctldClient(Clock::time_point deadline) : deadline_(deadline) {}
  ~RotctldClient();
  RotctldClient(const RotctldClient&) = delete;
  RotctldClient& operator=(const RotctldClient&) = delete;

  bool Connect(const RotctldAddress& address, std::string& error);
  // "host:port", for the answers' messages.
  const std::string& peer() const { return peer_; }
  // Sends the answer's command and feeds it the lines that come back until it is whole; false with
  // the message when it is refused, not understood, or does not come in time.
  bool Exchange(RotctldAnswer& answer, std::string& error);

 private:
  bool Send(const std::string& command, std::string& error);
  // One answer line without its line end.
  bool ReadLine(std::string& line, std::string& error);

  Clock::time_point deadline_;
  int socket_ = -1;
  std::string peer_;
  std::string pending_;  // bytes read past the last line
};
