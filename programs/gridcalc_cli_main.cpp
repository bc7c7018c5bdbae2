/*
 * Runs RunCli on the standard streams and exits with its result.
 */
#include <cstdio>

#include "cli/run_cli.h"

int main(int argc, char** argv) {
  return RunCli(argc, argv, stdin, stdout, stderr);
}
