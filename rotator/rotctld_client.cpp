#include "rotator/rotctld_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The milliseconds left until `deadline`, 0 once it has passed.
int MillisecondsUntil(RotctldClient::Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - RotctldClient::Clock::now()).count();
  if (left <= 0) return 0;
  return left > 1 << 30 ? 1 << 30 : static_cast<int>(left);
}

// Waits for `events` on `socket` until the deadline: 1 ready, 0 time is up, -1 a poll error.
int WaitFor(int socket, short events, RotctldClient::Clock::time_point deadline) {
  for (;;) {
    pollfd entry{socket, events, 0};
    const int ready = poll(&entry, 1, MillisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    return ready < 0 ? -1 : ready;
  }
}

// The host's addresses, asked of the resolver without blocking so that a name server that never
// answers is bounded by the deadline too (getaddrinfo alone waits for the resolver's own timeouts,
// several times over). 0, an EAI_ code, or kLookUpTimedOut when the deadline came first.
constexpr int kLookUpTimedOut = 1;  // the EAI_ codes are all negative or 0

int LookUp(const RotctldAddress& address, const addrinfo& hints, RotctldClient::Clock::time_point deadline,
           addrinfo*& found) {
  // The resolver's thread writes into the request until it is done, so the request and everything
  // it points to live on the heap; a lookup still running at the deadline keeps them (the run is
  // about to end with its message).
  struct Lookup {
    std::string host, port;
    addrinfo hints;
    gaicb request;
  };
  auto* lookup = new Lookup{address.host, address.port, hints, {}};
  lookup->request.ar_name = lookup->host.c_str();
  lookup->request.ar_service = lookup->port.c_str();
  lookup->request.ar_request = &lookup->hints;
  gaicb* requests[] = {&lookup->request};
  if (const int status = getaddrinfo_a(GAI_NOWAIT, requests, 1, nullptr); status != 0) {
    delete lookup;
    return status;
  }
  int status = gai_error(&lookup->request);
  while (status == EAI_INPROGRESS) {
    const int left = MillisecondsUntil(deadline);
    if (left == 0) {
      const int cancelled = gai_cancel(&lookup->request);
      if (cancelled == EAI_NOTCANCELED) return kLookUpTimedOut;  // still running: kept
      if (cancelled == EAI_ALLDONE && gai_error(&lookup->request) == 0)
        freeaddrinfo(lookup->request.ar_result);
      delete lookup;
      return kLookUpTimedOut;
    }
    const timespec wait{left / 1000, (left % 1000) * 1000000L};
    const gaicb* const pending[] = {&lookup->request};
    gai_suspend(pending, 1, &wait);
    status = gai_error(&lookup->request);
  }
  found = lookup->request.ar_result;
  delete lookup;
  return status;
}

}  // namespace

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
  if (const int status = LookUp(address, hints, deadline_, found); status != 0) {
    error = "cannot find rotctld's host \"" + std::string(address.host) + "\": " +
            (status == kLookUpTimedOut ? "no answer in time (--timeout)"
             : status == EAI_SYSTEM    ? std::strerror(errno)
                                       : gai_strerror(status));
    return false;
  }
  // Each address in turn, as "localhost" may be both ::1 and 127.0.0.1 and rotctld listen on one.
  std::string last = "no address";
  for (const addrinfo* entry = found; entry != nullptr && socket_ < 0; entry = entry->ai_next) {
    const int candidate =
        socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, entry->ai_protocol);
    if (candidate < 0) {
      last = std::strerror(errno);
      continue;
    }
    int status = connect(candidate, entry->ai_addr, entry->ai_addrlen);
    if (status != 0 && errno == EINPROGRESS) {
      const int ready = WaitFor(candidate, POLLOUT, deadline_);
      int problem = 0;
      socklen_t length = sizeof problem;
      if (ready == 0) {
        problem = ETIMEDOUT;
      } else if (ready < 0 || getsockopt(candidate, SOL_SOCKET, SO_ERROR, &problem, &length) != 0) {
        problem = errno;
      }
      status = problem == 0 ? 0 : -1;
      errno = problem;
    }
    if (status == 0) {
      socket_ = candidate;
    } else {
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
    if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
      line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (pending_.size() > kLongestAnswerLine) {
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

bool RotctldClient::Exchange(RotctldAnswer& answer, std::string& error) {
  if (!Send(answer.Command(), error)) return false;
  std::string line;
  for (;;) {
    if (!ReadLine(line, error)) return false;
    switch (answer.Line(line, error)) {
      case AnswerStatus::kMore:
        continue;
      case AnswerStatus::kDone:
        return true;
      case AnswerStatus::kFailed:
        return false;
    }
  }
}
