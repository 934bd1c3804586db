#include "dirizada/cache/internal/terminal.h"

#include <string>

#include "platform/byte_stream.h"
#include "platform/terminal.h"

namespace dirizada::cache::internal {

std::pair<int, int> Terminal::consoleDims() { return consoleDimsFromTty().value_or(std::pair{80, 25}); }

// The window-size request on the controlling terminal, where a `tput` run
// with its error stream on /dev/tty would look, without starting a process.
std::optional<std::pair<int, int>> Terminal::consoleDimsFromTty() {
  if (!platform::controllingTerminalDeviceExists()) return std::nullopt;
  const auto size = platform::controllingTerminalSize();
  if (!size) return std::nullopt;
  return std::pair{size->columns, size->rows};
}

void Terminal::Ansi::control(int count, char letter) {
  std::string sequence = "\x1b[";
  sequence += std::to_string(count);
  sequence += letter;
  out_.write(sequence.data(), sequence.size());
}

}  // namespace dirizada::cache::internal
