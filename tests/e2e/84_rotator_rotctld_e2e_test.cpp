// gridcalc-cli point against hamlib's own rotctld with its dummy rotator (-m 1), started on a free
// loopback port: the rotator is turned a short way (the dummy turns about 6 degrees a second) and its
// position read back over the protocol.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
  int status = -1;
  std::string out, err;
};

Result RunCli(const std::string& arguments) {
  char pattern[] = "/tmp/gridcalc-rotator-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return {};
  const std::string directory = pattern;
  const int raw = std::system(
      ("cd '" + directory + "' && " + GRIDCALC_CLI_BINARY + " " + arguments + " </dev/null >out 2>err")
          .c_str());
  Result result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadWholeFile(directory + "/out");
  result.err = ReadWholeFile(directory + "/err");
  std::system(("rm -rf '" + directory + "'").c_str());
  return result;
}

// A loopback port nobody listens on now.
int FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(probe, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(probe);
  return port;
}

// A plain-protocol connection of the test's own, to read the rotator back.
class Protocol {
 public:
  explicit Protocol(int port) {
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(socket_);
      socket_ = -1;
    }
  }
  ~Protocol() {
    if (socket_ >= 0) close(socket_);
  }
  bool connected() const { return socket_ >= 0; }

  // The answer's lines to `command`, `lines` of them; "" lines when rotctld says nothing in 5 s.
  std::string Ask(const std::string& command, int lines) {
    const std::string line = command + "\n";
    send(socket_, line.data(), line.size(), MSG_NOSIGNAL);
    std::string answer;
    int seen = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (seen < lines && Clock::now() < deadline) {
      pollfd entry{socket_, POLLIN, 0};
      if (poll(&entry, 1, 100) <= 0) continue;
      char c;
      if (recv(socket_, &c, 1, 0) != 1) break;
      answer += c;
      if (c == '\n') ++seen;
    }
    return answer;
  }
  bool Position(double& az, double& el) { return std::sscanf(Ask("p", 2).c_str(), "%lf %lf", &az, &el) == 2; }

 private:
  int socket_ = -1;
};

class DummyRotator : public ::testing::Test {
 protected:
  void SetUp() override {
    // Another program may take the free port between the probe and rotctld's bind: then again.
    for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
      const int port = FreePort();
      ASSERT_NE(port, 0);
      pid_ = fork();
      ASSERT_GE(pid_, 0);
      if (pid_ == 0) {
        const std::string text = std::to_string(port);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execl(ROTCTLD_PROGRAM, ROTCTLD_PROGRAM, "-m", "1", "-T", "127.0.0.1", "-t", text.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
      }
      const auto deadline = Clock::now() + std::chrono::seconds(10);
      while (Clock::now() < deadline) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
          pid_ = -1;
          break;
        }
        if (Protocol(port).connected()) {
          port_ = port;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (port_ == 0 && pid_ > 0) StopRotctld();
    }
    ASSERT_NE(port_, 0) << "rotctld did not start";
  }
  void TearDown() override { StopRotctld(); }

  void StopRotctld() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::string Where() const { return "--rotctld 127.0.0.1:" + std::to_string(port_); }

  // Polls until the rotator is within 0.05 degrees of `az`, `el`; false after 10 s.
  bool SettlesAt(Protocol& protocol, double az, double el) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    double now_az = 1e9, now_el = 1e9;
    while (Clock::now() < deadline) {
      if (protocol.Position(now_az, now_el) && std::fabs(now_az - az) < 0.05 && std::fabs(now_el - el) < 0.05)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the rotator stands at " << now_az << ", " << now_el;
    return false;
  }

  int port_ = 0;
  pid_t pid_ = -1;
};

// The bearing `distance` shows for the pair: the short path's first, or the long path's.
std::string DistanceBearing(const std::string& points, bool long_path) {
  const Result distance = RunCli("--format tsv distance " + points + (long_path ? " --long-path" : ""));
  std::vector<std::string> fields;
  std::istringstream line(distance.out);
  for (std::string field; std::getline(line, field, '\t');)
    fields.push_back(field);
  const std::size_t index = long_path ? 11 : 6;
  return fields.size() > index ? fields[index] : "?";
}

TEST_F(DummyRotator, TurnsToTheBearingAndKeepsTheElevation) {
  Protocol protocol(port_);
  ASSERT_TRUE(protocol.connected());
  // The dummy's own range, as this hamlib reports it.
  const std::string state = protocol.Ask("\\dump_state", 9);
  EXPECT_NE(state.find("min_az="), std::string::npos) << state;
  ASSERT_EQ(protocol.Ask("P 0.00 3.00", 1), "RPRT 0\n");
  ASSERT_TRUE(SettlesAt(protocol, 0, 3));

  EXPECT_EQ(DistanceBearing("0,0 10,0.5", false), "2.85");
  const Result run = RunCli("point 10,0.5 --from 0,0 --tolerance 0.2 " + Where());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("bearing 2.85 degrees, sent as 2.85\nposition ", 0), 0u) << run.out;
  EXPECT_EQ(run.err, "");
  double az = 0, el = 0;
  ASSERT_TRUE(protocol.Position(az, el));
  EXPECT_NEAR(az, 2.85, 0.2);
  EXPECT_NEAR(el, 3, 0.01);
}

TEST_F(DummyRotator, AcrossNorthTheShortWayInTheDummysOverwindingRange) {
  // 357.15 from 0 on the dummy's -180..450 is sent as -2.85, and the dummy turns there.
  const Result run = RunCli("point 10,-0.5 --from 0,0 --tolerance 0.2 " + Where());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("bearing 357.15 degrees, sent as -2.85\nposition ", 0), 0u) << run.out;
  Protocol protocol(port_);
  double az = 0, el = 0;
  ASSERT_TRUE(protocol.Position(az, el));
  EXPECT_NEAR(az, -2.85, 0.2);
}

TEST_F(DummyRotator, TheLongPathIsTheBearingDistanceShows) {
  const std::string bearing = DistanceBearing("0,0 -10,-0.5", true);
  const Result run = RunCli("point -10,-0.5 --from 0,0 --long-path --format tsv " + Where());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind(bearing + "\t" + bearing + "\t", 0), 0u) << bearing << " " << run.out;
}

TEST_F(DummyRotator, NoWaitReturnsWhileItTurnsAndItGoesOnTurning) {
  const Result run = RunCli("point 10,0.5 --from 0,0 --no-wait --tolerance 0.01 " + Where());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("bearing 2.85 degrees, sent as 2.85\nposition ", 0), 0u) << run.out;
  Protocol protocol(port_);
  ASSERT_TRUE(protocol.connected());
  EXPECT_TRUE(SettlesAt(protocol, 2.85, 0));
}

// A name server that takes the question and never answers: the lookup ends at --timeout, not
// after the resolver's own retries (20 s here). Name server and program share a network namespace
// of their own, where 127.0.0.53:53 is free whoever else runs this test and nothing leaves but over
// its loopback, and a mount namespace for a resolv.conf of their own and no nscd socket (glibc asks
// nscd first, and nscd would ask outside). Namespaces need root, so it runs as root only.
TEST(RotatorLookUp, ANameServerThatNeverAnswersIsBoundedByTheTimeout) {
  if (geteuid() != 0 || std::system("unshare --net --mount true 2>/dev/null") != 0)
    GTEST_SKIP() << "needs root and unshare for namespaces of its own";
  char pattern[] = "/tmp/gridcalc-resolv-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string directory = pattern;
  WriteWholeFile(directory + "/resolv.conf", "nameserver 127.0.0.53\n");
  const std::string err = directory + "/err";
  const std::string command =
      "unshare --mount sh -c 'mount --bind " + directory +
      "/resolv.conf /etc/resolv.conf && { [ ! -d /var/run/nscd ] || mount -t tmpfs tmpfs /var/run/nscd; } && "
      "exec " +
      GRIDCALC_CLI_BINARY +
      " point FN42 --from FN31 --rotctld rotator.example.net --timeout 1' </dev/null >/dev/null 2>" + err;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Statuses from 100 up name what the namespace lacked, which the message below would not say.
    if (unshare(CLONE_NEWNET) != 0) _exit(100);
    const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq loopback{};
    std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
    if (control < 0 || ioctl(control, SIOCGIFFLAGS, &loopback) != 0) _exit(101);
    loopback.ifr_flags = static_cast<short>(loopback.ifr_flags | IFF_UP);
    if (ioctl(control, SIOCSIFFLAGS, &loopback) != 0) _exit(101);
    const int silent = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    inet_pton(AF_INET, "127.0.0.53", &address.sin_addr);
    if (bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(102);
    const int raw = std::system(command.c_str());
    _exit(WIFEXITED(raw) ? WEXITSTATUS(raw) : 103);
  }
  int raw = 0;
  ASSERT_EQ(waitpid(child, &raw, 0), child);
  Result run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.err = ReadWholeFile(err);
  std::system(("rm -rf '" + directory + "'").c_str());
  EXPECT_EQ(run.status, 1)
      << "100 and up: no namespace of its own (100), no loopback (101), no port 53 (102)";
  EXPECT_NE(run.err.find("cannot find rotctld's host \"rotator.example.net\": no answer in time (--timeout)"),
            std::string::npos)
      << run.err;
}

}  // namespace
