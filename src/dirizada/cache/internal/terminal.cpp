#include "dirizada/cache/internal/terminal.h"

#include <charconv>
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
  char sequence[16] = "\x1b[";
  char* end = std::to_chars(sequence + 2, sequence + sizeof sequence - 1, count).ptr;
  *end++ = letter;
  if (text_ != nullptr) {
    text_->append(sequence, end);
  } else {
    out_->write(sequence, static_cast<std::size_t>(end - sequence));
  }
}

}  // namespace dirizada::cache::internal
