// hamlib's rotctld in its plain protocol, as pure functions over lines: one command a line, answers
// as lines, errors as "RPRT n". Nothing here touches a socket; the client feeds each answer line to
// the reader of the command it sent. Every answer is checked before it is used; the messages quote
// its bytes as they came, for the caller to escape.
#pragma once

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

// An answer line longer than this is no rotctld's.
inline constexpr std::size_t kLongestAnswerLine = 512;

struct RotatorRange {
  double min_az = 0, max_az = 0;
};

struct RotatorPosition {
  double az = 0, el = 0;
};

// What a reader makes of one more line of an answer.
enum class AnswerStatus {
  kMore,    // the answer goes on
  kDone,    // the answer is whole and good
  kFailed,  // refused or not understood: the error says why
};

// The answer to one command, read a line at a time (without the line end). `peer` names rotctld in
// the messages ("localhost:4533").
class RotctldAnswer {
 public:
  explicit RotctldAnswer(std::string peer) : peer_(std::move(peer)) {}
  virtual ~RotctldAnswer() = default;
  // The command line to send, without its line end.
  virtual std::string Command() const = 0;
  virtual AnswerStatus Line(std::string_view line, std::string& error) = 0;

 protected:
  // The error of an "RPRT n" line with n not 0; false for any other line.
  bool Refusal(std::string_view line, std::string_view command, std::string& error) const;
  // A number of degrees in an answer to `command`.
  bool ReadDegrees(std::string_view text, std::string_view command, double& value, std::string& error) const;
  // "rotctld at HOST:PORT".
  std::string Peer() const { return "rotctld at " + peer_; }

 private:
  std::string peer_;
};

// \dump_state: the rotator's azimuth range.
class DumpStateAnswer : public RotctldAnswer {
 public:
  using RotctldAnswer::RotctldAnswer;
  std::string Command() const override { return "\\dump_state"; }
  AnswerStatus Line(std::string_view line, std::string& error) override;
  const RotatorRange& range() const { return range_; }

 private:
  enum class Stage { kVersion, kModel, kValues };
  Stage stage_ = Stage::kVersion;
  bool bare_ = false;  // protocol 0 (hamlib before 4): bare numbers
  int count_ = 0;
  bool have_min_ = false, have_max_ = false;
  RotatorRange range_;
};

// p: where the rotator stands.
class PositionAnswer : public RotctldAnswer {
 public:
  using RotctldAnswer::RotctldAnswer;
  std::string Command() const override { return "p"; }
  AnswerStatus Line(std::string_view line, std::string& error) override;
  const RotatorPosition& position() const { return position_; }

 private:
  int lines_ = 0;
  RotatorPosition position_;
};

// P az el, both with two decimals: taken once rotctld answers RPRT 0.
class SetPositionAnswer : public RotctldAnswer {
 public:
  SetPositionAnswer(std::string peer, double az, double el);
  std::string Command() const override { return command_; }
  AnswerStatus Line(std::string_view line, std::string& error) override;

 private:
  std::string command_;
};
