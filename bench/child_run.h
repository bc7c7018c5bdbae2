// A program run once as a child, timed, with its peak resident memory.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

struct Run {
  double seconds = 0;
  long peak_kib = 0;
  int status = -1;
};

// Runs `arguments` (the program first) with standard input from `input` and standard output to /dev/null.
inline Run Measure(const std::vector<std::string>& arguments, const std::string& input) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The child must not write out what this process has still buffered.
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (std::freopen(input.c_str(), "rb", stdin) == nullptr ||
        std::freopen("/dev/null", "wb", stdout) == nullptr ||
        std::freopen("/dev/null", "wb", stderr) == nullptr)
      _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_kib = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The same with one or two arguments (`argument2` may be null).
inline Run Measure(const char* program, const char* argument1, const char* argument2,
                   const std::string& input) {
  if (argument2 == nullptr) return Measure({program, argument1}, input);
  return Measure({program, argument1, argument2}, input);
}
