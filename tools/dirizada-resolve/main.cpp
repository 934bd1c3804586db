#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "resolve_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    return dirizada_resolve::runCommand(dirizada_resolve::parseCommand(arguments));
  } catch (const std::invalid_argument& wrong) {
    std::fprintf(stderr,
                 "%s\nusage: dirizada-resolve [--repository REPO]... [--cache DIR] [--fetch] MODULE:VERSION...\n",
                 wrong.what());
    return 1;
  }
}
