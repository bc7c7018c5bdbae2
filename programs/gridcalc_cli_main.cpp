#include <cstdio>

#include "cli/commands.h"

int main(int argc, char** argv) {
  return RunCli(argc, argv, stdin, stdout, stderr);
}
