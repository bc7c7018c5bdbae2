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

// Runs `program` with `arguments`, standard input from `input` and standard output to /dev/null.
inline Run Measure(const char* program, const std::vector<std::string>& arguments, const std::string& input) {
  std::vector<char*> argv{const_cast<char*>(program)};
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
    execvp(program, argv.data());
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

// Runs `program` with one or two arguments (a null second is none), standard input from `input` and
// standard output to /dev/null.
inline Run Measure(const char* program, const char* argument1, const char* argument2,
                   const std::string& input) {
  std::vector<std::string> arguments{argument1};
  if (argument2 != nullptr) arguments.emplace_back(argument2);
  return Measure(program, arguments, input);
}
