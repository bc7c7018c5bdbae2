// What a session costs the user's terminal and machine, each figure beside its reference in the same
// run: start-up to the drawn menu (beside a minimal ncurses program), the bytes of the first menu
// (beside its visible characters plus one cursor address per line), the bytes of one echoed key, and
// the peak resident memory of a whole session (beside the minimal ncurses program's).
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
  int master = -1;
  pid_t pid = -1;
};

Child Spawn(const char* program, const char* directory) {
  Child child;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  child.pid = forkpty(&child.master, nullptr, nullptr, &size);
  if (child.pid == 0) {
    if (chdir(directory) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

// Reads until `marker` has arrived (or the child ends) and then until the output is quiet briefly.
std::string ReadUntil(const Child& child, const std::string& marker, Clock::time_point* seen = nullptr) {
  std::string bytes;
  bool found = marker.empty();
  for (;;) {
    pollfd wait{child.master, POLLIN, 0};
    if (poll(&wait, 1, found ? 100 : 5000) <= 0) return bytes;
    char buffer[4096];
    const ssize_t count = read(child.master, buffer, sizeof buffer);
    if (count <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(count));
    if (!found && bytes.find(marker) != std::string::npos) {
      found = true;
      if (seen != nullptr) *seen = Clock::now();
    }
  }
}

int Finish(Child& child) {
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.master);
  return status;
}

long PeakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// The text a terminal shows for the bytes: escape sequences dropped, blanks not counted.
std::size_t VisibleCharacters(const std::string& bytes) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto ch = static_cast<unsigned char>(bytes[i]);
    if (ch == 0x1b) {
      ++i;
      if (i < bytes.size() && bytes[i] == '[') {
        while (i + 1 < bytes.size() && !(bytes[i + 1] >= 0x40 && bytes[i + 1] <= 0x7e))
          ++i;
        ++i;
      } else if (i < bytes.size() && (bytes[i] == '(' || bytes[i] == ')')) {
        ++i;
      }
    } else if (ch > ' ' && (ch & 0xC0) != 0x80) {
      ++count;
    }
  }
  return count;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 21;
  char pattern[] = "/tmp/gridcalc-bench-XXXXXX";
  const char* directory = mkdtemp(pattern);
  if (directory == nullptr) return 1;
  {
    std::ofstream db(std::string(directory) + "/DB.DAT", std::ios::binary);
    db << kFn31prFile;
  }
  const std::string prompt_end = "X";  // the last bright key of the menu's prompt line
  std::vector<double> program_ms, reference_ms;
  std::string menu;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    Child program = Spawn(GRIDCALC_BINARY, directory);
    Clock::time_point drawn = start;
    std::string bytes = ReadUntil(program, "): ", &drawn);
    program_ms.push_back(std::chrono::duration<double, std::milli>(drawn - start).count());
    if (run == 0) menu = bytes;
    if (write(program.master, "x", 1) != 1) return 1;
    ReadUntil(program, "");
    Finish(program);

    const auto reference_start = Clock::now();
    Child reference = Spawn(REFERENCE_BINARY, directory);
    ReadUntil(reference, "");
    Finish(reference);
    reference_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - reference_start).count());
  }

  // One echoed key in an editor, and the peak memory of a whole session.
  Child session = Spawn(GRIDCALC_BINARY, directory);
  ReadUntil(session, "): ");
  const auto send = [&](const std::string& keys, const std::string& marker) {
    for (char key : keys) {
      if (write(session.master, &key, 1) != 1) std::exit(1);
      ReadUntil(session, "");
    }
    return ReadUntil(session, marker);
  };
  send("6", "");
  if (write(session.master, "F", 1) != 1) return 1;
  const std::size_t echo_bytes = ReadUntil(session, "").size();
  send("N31pr\r", "");
  send("k4", "");
  send("40\r75\r51.5\r0.125\r", "");
  send("k4", "");
  send("0\r0\r0.01\r179.99\r", "");  // nearly antipodal: the exact geodesic's code is paged in too
  send("k8", "");
  send("Y48.1234\r-11.5678\r", "");
  send("kk5-33.5\r-151.25\r", "");
  send("k7", "");
  send("2", "");
  send("41\r42\r50\r072\r43\r37\r", "");
  send("k", "");
  const long session_peak = PeakKilobytes(session.pid);
  send("x", "");
  Finish(session);

  Child reference = Spawn(REFERENCE_BINARY, directory);
  long reference_peak = -1;
  // The reference ends at once; its peak is read from the wait status of the kernel instead.
  {
    rusage usage{};
    ReadUntil(reference, "");
    int status = 0;
    wait4(reference.pid, &status, 0, &usage);
    close(reference.master);
    reference_peak = usage.ru_maxrss;
  }

  std::printf("%-44s %12s %12s %8s\n", "figure", "gridcalc", "reference", "ratio");
  const double program_median = Median(program_ms), reference_median = Median(reference_ms);
  std::printf("%-44s %9.2f ms %9.2f ms %8.2f   (target: within 2x)\n", "start-up to the menu drawn (median)",
              program_median, reference_median, program_median / reference_median);
  const std::size_t visible = VisibleCharacters(menu);
  const std::size_t menu_lines = 12;    // rows of the menu that hold text
  const std::size_t address_bytes = 8;  // ESC [ rr ; cc H
  const double menu_budget = 1.25 * static_cast<double>(visible) + menu_lines * address_bytes;
  std::printf("%-44s %9zu B  %9.0f B  %8.2f   (target: at most 1.00; %zu visible characters)\n",
              "bytes of the first menu (budget)", menu.size(), menu_budget,
              static_cast<double>(menu.size()) / menu_budget, visible);
  std::printf("%-44s %9zu B  %9d B  %8.2f   (target: at most 1.00)\n", "bytes of one echoed key", echo_bytes,
              16, static_cast<double>(echo_bytes) / 16);
  std::printf("%-44s %8ld KiB %8ld KiB %8.2f   (target: at most 4096 KiB)\n",
              "peak resident memory of a session", session_peak, reference_peak,
              static_cast<double>(session_peak) / static_cast<double>(reference_peak));
  std::printf("(%d start-ups each; the reference is a minimal ncurses program drawing one 80x25 screen)\n",
              runs);
  std::system((std::string("rm -rf ") + directory).c_str());
  return 0;
}
