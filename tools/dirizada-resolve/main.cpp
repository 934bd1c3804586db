#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/failure.h"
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
    std::fprintf(stderr, "%s\n%.*s\n", wrong.what(), static_cast<int>(dirizada_resolve::kUsage.size()),
                 dirizada_resolve::kUsage.data());
  } catch (...) {
    // Whatever failed, from the settings read while the request is built to
    // the resolution itself: its report, causes included.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", platform::fullReport(std::current_exception()).c_str());
  }
  return 1;
}
