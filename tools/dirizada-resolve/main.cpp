#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "resolve_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    const auto outcome = dirizada_resolve::runCommand(dirizada_resolve::parseCommand(arguments));
    // The process ends here and its memory goes back to the system whole:
    // freeing a large graph's resolution object by object would cost it
    // several milliseconds. Standard output is flushed as exit would.
    std::fflush(stdout);
    std::_Exit(outcome.status);
  } catch (const std::invalid_argument& wrong) {
    std::fprintf(stderr,
                 "%s\nusage: dirizada-resolve [--repository REPO]... [--cache DIR] [--fetch] MODULE:VERSION...\n",
                 wrong.what());
    return 1;
  }
}
