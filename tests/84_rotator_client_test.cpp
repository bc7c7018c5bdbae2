// gridcalc-cli point against a stand-in rotctld on the loopback interface, for what hamlib's dummy
// rotator cannot show: other azimuth ranges, the old protocol's \dump_state, silence, connections
// closed half-way and the deadline, each as the whole command meets it. What each answer means is
// 84_rotator_protocol_test's, without a socket. Also what is refused before anything is sent.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/cli_harness.h"
#include "tests/fixtures.h"

namespace {

std::string DumpState(const std::string& min_az, const std::string& max_az) {
  return "1\n1\nmin_az=" + min_az + "\nmax_az=" + max_az +
         "\nmin_el=0.000000\nmax_el=90.000000\nsouth_zero=0\nrot_type=AzEl\ndone\n";
}

// What the stand-in answers.
struct Script {
  std::string dump_state = DumpState("-180.000000", "450.000000");
  std::string position = "5.00\n12.00\n";  // `p` before any `P`
  std::string set_answer = "RPRT 0\n";
  // `p` once a `P` was taken; by default the position sent, as a rotator that is there at once.
  std::optional<std::string> position_after_set;
  int close_at = -1;   // closes the connection instead of answering the command of this number (from 0)
  int silent_at = -1;  // answers nothing from the command of this number on
};

// One rotctld connection at a time on 127.0.0.1 (or ::1), answering by the script, keeping every
// command line it read. It serves from a child process, which shares nothing with the run under test
// but the socket and the log of commands.
class StandIn {
 public:
  explicit StandIn(Script script, bool ipv6 = false) : script_(std::move(script)) {
    listener_ = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address{};
    socklen_t length;
    if (ipv6) {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
      in6->sin6_family = AF_INET6;
      in6->sin6_addr = in6addr_loopback;
      length = sizeof *in6;
    } else {
      auto* in4 = reinterpret_cast<sockaddr_in*>(&address);
      in4->sin_family = AF_INET;
      in4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      length = sizeof *in4;
    }
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                       : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    int log[2];
    if (pipe2(log, O_CLOEXEC) != 0) return;
    server_ = fork();
    if (server_ == 0) {
      close(log[0]);
      log_ = log[1];
      Serve();
      _exit(0);
    }
    close(log[1]);
    log_ = log[0];
    fcntl(log_, F_SETFL, O_NONBLOCK);
  }
  ~StandIn() {
    if (server_ > 0) {
      kill(server_, SIGKILL);
      waitpid(server_, nullptr, 0);
    }
    if (log_ >= 0) close(log_);
    if (listener_ >= 0) close(listener_);
  }

  bool listening() const { return port_ != 0; }
  std::string address(bool ipv6 = false) const {
    return (ipv6 ? "[::1]:" : "127.0.0.1:") + std::to_string(port_);
  }
  // What the server logged so far: it logs a command before answering it, so a finished run's
  // commands are all there.
  std::vector<std::string> commands() {
    Collect();
    return commands_;
  }
  int connections() {
    Collect();
    return connections_;
  }

 private:
  bool Readable(int socket) const {
    pollfd entry{socket, POLLIN, 0};
    return poll(&entry, 1, 20) > 0;
  }

  void Collect() {
    char buffer[4096];
    for (ssize_t got; (got = read(log_, buffer, sizeof buffer)) > 0;)
      logged_.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = logged_.find('\n')) != std::string::npos; logged_.erase(0, end + 1)) {
      if (logged_[0] == kConnected) {
        ++connections_;
      } else {
        commands_.push_back(logged_.substr(0, end));
      }
    }
  }

  void Log(const std::string& line) {
    const std::string text = line + "\n";
    if (write(log_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(1);
  }

  void Serve() {
    for (;;) {
      if (!Readable(listener_)) continue;
      const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      Log(std::string(1, kConnected));
      Converse(connection);
      close(connection);
    }
  }

  void Converse(int connection) {
    std::string pending;
    std::optional<std::string> sent;  // the azimuth and elevation of the last P
    for (int number = 0;;) {
      const std::size_t end = pending.find('\n');
      if (end == std::string::npos) {
        if (!Readable(connection)) continue;
        char buffer[256];
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        pending.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      const std::string command = pending.substr(0, end);
      pending.erase(0, end + 1);
      Log(command);
      if (number == script_.close_at) return;
      const bool silent = script_.silent_at >= 0 && number >= script_.silent_at;
      ++number;
      if (silent) continue;
      std::string answer = "RPRT -4\n";
      if (command == "\\dump_state") {
        answer = script_.dump_state;
      } else if (command == "p") {
        answer = !sent ? script_.position : script_.position_after_set ? *script_.position_after_set : *sent;
      } else if (command.rfind("P ", 0) == 0) {
        answer = script_.set_answer;
        const std::size_t blank = command.find(' ', 2);
        if (answer == "RPRT 0\n" && blank != std::string::npos)
          sent = command.substr(2, blank - 2) + "\n" + command.substr(blank + 1) + "\n";
      }
      send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
  }

  static constexpr char kConnected = '\x01';  // a log line for an accepted connection

  Script script_;
  int listener_ = -1;
  int port_ = 0;
  pid_t server_ = -1;
  int log_ = -1;  // the child's end writes, the test's end reads
  std::string logged_;
  std::vector<std::string> commands_;
  int connections_ = 0;
};

CliRun Point(const StandIn& server, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "point");
  arguments.push_back("--rotctld");
  arguments.push_back(server.address());
  return RunCliWith(arguments);
}

// From 0, 0: 10 N 0.5 E is at 2.85 degrees, 10 N 0.5 W at 357.15.
constexpr const char* kNorthEast = "10,0.5";
constexpr const char* kNorthWest = "10,-0.5";

TEST(RotatorPoint, SendsTheEquivalentWithTheLeastTurningAndKeepsTheElevation) {
  struct Case {
    std::string dump_state;
    std::string position;
    const char* target;
    std::string set;  // the P line sent
    std::string out;
  };
  const std::string overwinding = DumpState("-180.000000", "450.000000");
  const std::string one_turn = DumpState("0.000000", "360.000000");
  // hamlib before 4: the protocol's version 0, the model, then four bare numbers and no "done".
  const std::string old_protocol = "0\n1\n0.000000\n360.000000\n0.000000\n90.000000\n";
  const Case cases[] = {
      {overwinding, "5.00\n12.00\n", kNorthWest, "P -2.85 12.00",
       "bearing 357.15 degrees, sent as -2.85\nposition -2.85\n"},
      {one_turn, "5.00\n12.00\n", kNorthWest, "P 357.15 12.00",
       "bearing 357.15 degrees, sent as 357.15\nposition 357.15\n"},
      {overwinding, "350.00\n0.00\n", kNorthEast, "P 362.85 0.00",
       "bearing 2.85 degrees, sent as 362.85\nposition 362.85\n"},
      {one_turn, "350.00\n0.00\n", kNorthEast, "P 2.85 0.00",
       "bearing 2.85 degrees, sent as 2.85\nposition 2.85\n"},
      {old_protocol, "350.00\n45.50\n", kNorthEast, "P 2.85 45.50",
       "bearing 2.85 degrees, sent as 2.85\nposition 2.85\n"},
      {DumpState("-180", "180"), "0\n0\n", kNorthWest, "P -2.85 0.00",
       "bearing 357.15 degrees, sent as -2.85\nposition -2.85\n"},
  };
  for (const Case& c : cases) {
    Script script;
    script.dump_state = c.dump_state;
    script.position = c.position;
    StandIn server(script);
    ASSERT_TRUE(server.listening());
    const CliRun run = Point(server, {c.target, "--from", "0,0"});
    EXPECT_EQ(run.status, 0) << c.set << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.set;
    EXPECT_EQ(run.err, "") << c.set;
    const std::vector<std::string> commands = server.commands();
    ASSERT_GE(commands.size(), 4u) << c.set;
    EXPECT_EQ(commands[0], "\\dump_state");
    EXPECT_EQ(commands[1], "p");
    EXPECT_EQ(commands[2], c.set);
    EXPECT_EQ(commands[3], "p");
  }
}

TEST(RotatorPoint, PositionsAreComparedModulo360AndWithTheTolerance) {
  struct Case {
    std::string after_set;  // what the rotator reports once it has taken -2.85
    std::vector<std::string> options;
    int status;
    std::string out_end;
  };
  const Case cases[] = {
      // An overwinding rotator reporting in 0..360 is where it was sent.
      {"357.15\n0.00\n", {}, 0, "position 357.15\n"},
      {"-1.00\n0.00\n", {}, 0, "position -1.00\n"},                                       // within 2 degrees
      {"0.20\n0.00\n", {"--tolerance", "3.1"}, 0, "position 0.20\n"},                     // 3.05 apart
      {"-0.50\n0.00\n", {"--tolerance", "2", "--timeout", "0.6"}, 1, "sent as -2.85\n"},  // never there
      {"5.00\n12.00\n", {"--no-wait"}, 0, "position 5.00 (still turning)\n"},
  };
  for (const Case& c : cases) {
    Script script;
    script.position_after_set = c.after_set;
    StandIn server(script);
    std::vector<std::string> arguments = {kNorthWest, "--from", "0,0"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CliRun run = Point(server, arguments);
    EXPECT_EQ(run.status, c.status) << c.after_set << run.err;
    ASSERT_GE(run.out.size(), c.out_end.size()) << c.after_set;
    EXPECT_EQ(run.out.substr(run.out.size() - c.out_end.size()), c.out_end) << c.after_set;
    if (c.status != 0) {
      EXPECT_NE(run.err.find("did not reach -2.85 within 0.6 s (--timeout); it is at -0.50"),
                std::string::npos)
          << run.err;
    }
  }
  // --no-wait asks for the position once after it was taken, and no more.
  Script script;
  script.position_after_set = "5.00\n12.00\n";
  StandIn server(script);
  ASSERT_EQ(Point(server, {kNorthWest, "--from", "0,0", "--no-wait"}).status, 0);
  EXPECT_EQ(server.commands().size(), 4u);
}

TEST(RotatorPoint, EveryFormatCarriesTheBearingTheSentAzimuthAndThePosition) {
  Script script;
  script.position_after_set = "357.10\n0.00\n";
  StandIn tsv_server(script);
  const CliRun tsv = Point(tsv_server, {kNorthWest, "--from", "0,0", "--format", "tsv"});
  EXPECT_EQ(tsv.status, 0) << tsv.err;
  EXPECT_EQ(tsv.out, "357.15\t-2.85\t357.10\treached\n");
  StandIn json_server(script);
  const CliRun json = Point(json_server, {kNorthWest, "--from", "0,0", "--format", "json"});
  EXPECT_EQ(json.status, 0) << json.err;
  const nlohmann::json object = nlohmann::json::parse(json.out);
  EXPECT_DOUBLE_EQ(object["bearing"].get<double>(), 357.15);
  EXPECT_DOUBLE_EQ(object["sent"].get<double>(), -2.85);
  EXPECT_DOUBLE_EQ(object["position"].get<double>(), 357.1);
  EXPECT_TRUE(object["reached"].get<bool>());
}

// The faults that need a socket, and a few that show the command's message end to end (the answers'
// own faults are the protocol's tables).
TEST(RotatorPoint, EveryFaultOfThePeerIsAMessageAndStatusOne) {
  struct Case {
    const char* name;
    Script script;
    std::string message;
    const char* timeout = "5";  // short where the fault is silence
  };
  Script silent;
  silent.silent_at = 0;
  Script silent_at_set;
  silent_at_set.silent_at = 2;
  Script closed_after_state;
  closed_after_state.close_at = 1;
  Script closed_while_waiting;
  closed_while_waiting.position_after_set = "100.00\n0.00\n";
  closed_while_waiting.close_at = 4;  // the second poll after P
  Script half_turn;
  half_turn.dump_state = DumpState("0", "180");
  Script escape;
  escape.position = "\x1b]0;owned\x07\n0.00\n";
  Script long_line;
  long_line.position = std::string(4000, '1') + "\n";
  Script one_line_position;
  one_line_position.position = "5.00\n";
  one_line_position.silent_at = 2;  // the elevation never comes

  const Case cases[] = {
      {"silence", silent, "did not answer in time (--timeout)", "0.3"},
      {"silence after P", silent_at_set, "did not answer in time (--timeout)", "0.3"},
      {"closed before p", closed_after_state, "closed the connection"},
      {"closed while turning", closed_while_waiting, "closed the connection"},
      {"a range without the bearing", half_turn,
       "the bearing 357.15 is outside the rotator's range of 0.00 to 180.00"},
      // rotctld's bytes come back in the message escaped, never raw to the terminal.
      {"escape bytes", escape, "answered p with \"\\x1b]0;owned\\x07\", not a number of degrees"},
      {"a long line", long_line, "sent a line too long to be an answer"},
      {"half a position", one_line_position, "did not answer in time (--timeout)", "0.3"},
  };
  for (const Case& c : cases) {
    StandIn server(c.script);
    ASSERT_TRUE(server.listening());
    const CliRun run = Point(server, {kNorthWest, "--from", "0,0", "--timeout", c.timeout});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out.find("position"), std::string::npos) << c.name;
    EXPECT_EQ(run.err.rfind("gridcalc-cli: ", 0), 0u) << c.name;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << "\nstderr: " << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << c.name;
    EXPECT_EQ(run.err.back(), '\n') << c.name;
  }
}

TEST(RotatorPoint, ABadPointOrAddressIsReportedBeforeAnythingIsSent) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"ZZ99", "--from", "0,0"}, 1, "\"ZZ99\" is not a grid square"},
      {{kNorthWest, "--from", "FN3"}, 1, "--from: \"FN3\" is not a grid square"},
      {{kNorthWest, "--from", "0,0", "extra"}, 2, "unexpected \"extra\""},
      {{"0,0", "--from", "0,0"}, 1, "the distance is zero: no bearings"},
      {{"0,180", "--from", "0,0"}, 1, "antipodal points"},
      {{kNorthWest}, 1, "home: there is no DB.DAT here"},  // --from defaults to home
      {{kNorthWest, "--from", "0,0", "--timeout", "0"}, 2, "--timeout"},
      {{kNorthWest, "--from", "0,0", "--timeout", "nan"}, 2, "--timeout"},  // no comparison holds for NaN
      {{kNorthWest, "--from", "0,0", "--tolerance", "-1"}, 2, "--tolerance"},
      {{kNorthWest, "--from", "0,0", "--tolerance", "nan"}, 2, "--tolerance"},
  };
  for (const Case& c : cases) {
    StandIn server{Script{}};
    const CliRun run = Point(server, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.message << run.err;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.message << "\nstderr: " << run.err;
    EXPECT_EQ(server.connections(), 0) << c.message;
  }
  StandIn server{Script{}};
  const CliRun bad_port = RunCliWith({"point", kNorthWest, "--from", "0,0", "--rotctld", "127.0.0.1:99999"});
  EXPECT_EQ(bad_port.status, 1);
  EXPECT_NE(bad_port.err.find("the port is a number from 1 to 65535"), std::string::npos) << bad_port.err;
}

TEST(RotatorPoint, NothingListeningIsAMessage) {
  // A port bound but not listening refuses connections, and no other program can take it meanwhile.
  const int bound = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(bound, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string where = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  const CliRun refused =
      RunCliWith({"point", kNorthWest, "--from", "0,0", "--rotctld", where, "--timeout", "5"});
  close(bound);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("cannot connect to rotctld at " + where + ": Connection refused"),
            std::string::npos)
      << refused.err;
}

// A name that does not resolve, looked up where no question can leave the machine: in a network
// namespace of its own (a loopback that is down, nothing else), and in a mount namespace with an
// nsswitch.conf of its own that asks only /etc/hosts, a resolv.conf naming only the loopback, and no
// nscd socket (glibc asks nscd before nsswitch, and nscd would ask outside for us). Skipped where
// neither namespace can be had.
TEST(RotatorPoint, NoSuchHostIsAMessage) {
  std::string unshare;
  for (const char* candidate : {"unshare --net --mount", "unshare --map-root-user --net --mount"}) {
    if (std::system((std::string(candidate) + " true 2>/dev/null").c_str()) == 0) {
      unshare = candidate;
      break;
    }
  }
  if (unshare.empty()) GTEST_SKIP() << "no network and mount namespace of its own here (unshare)";
  char pattern[] = "/tmp/gridcalc-no-host-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string directory = pattern;
  WriteWholeFile(directory + "/nsswitch.conf", "hosts: files\n");
  WriteWholeFile(directory + "/resolv.conf", "nameserver 127.0.0.1\n");
  std::string own_files;
  for (const char* file : {"nsswitch.conf", "resolv.conf"}) {
    const std::string target = std::string("/etc/") + file;
    own_files +=
        "{ [ ! -e " + target + " ] || mount --bind " + directory + "/" + file + " " + target + "; } && ";
  }
  own_files += "{ [ ! -d /var/run/nscd ] || mount -t tmpfs tmpfs /var/run/nscd; } && ";
  const int raw = std::system((unshare + " sh -c '" + own_files + "exec " + GRIDCALC_CLI_BINARY + " point " +
                               kNorthWest + " --from 0,0 --rotctld no-such-rotator.invalid --timeout 5'" +
                               " </dev/null >" + directory + "/out 2>" + directory + "/err")
                                  .c_str());
  CliRun unknown;
  unknown.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  unknown.out = ReadWholeFile(directory + "/out");
  unknown.err = ReadWholeFile(directory + "/err");
  std::system(("rm -rf '" + directory + "'").c_str());
  EXPECT_EQ(unknown.status, 1) << unknown.err;
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err.rfind("gridcalc-cli: cannot find rotctld's host \"no-such-rotator.invalid\": ", 0),
            0u)
      << unknown.err;
  EXPECT_EQ(unknown.err.find("no answer in time"), std::string::npos) << unknown.err;
}

TEST(RotatorPoint, AnIpv6LiteralInBrackets) {
  StandIn server(Script{}, true);
  if (!server.listening()) GTEST_SKIP() << "no IPv6 loopback here";
  const CliRun run = RunCliWith({"point", kNorthWest, "--from", "0,0", "--rotctld", server.address(true)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "bearing 357.15 degrees, sent as -2.85\nposition -2.85\n");
}

}  // namespace
