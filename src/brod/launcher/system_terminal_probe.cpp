// The terminal probe of the running launcher: the OS's window size and the
// `tput` command.

#include <charconv>

#include "brod/launcher/terminal_propagation.h"
#include "platform/failure.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/text.h"

namespace brod::launcher {
namespace {

class SystemTerminalProbe final : public TerminalProbe {
 public:
  // The qualified name picks the free function; a bare consoleAttached() would call this method
  // again without end.
  bool consoleAttached() const override { return launcher::consoleAttached(); }

  std::optional<std::string> nativeSize() const override {
    std::optional<platform::TerminalSize> size = platform::standardOutputSize();
    if (!size) return std::nullopt;
    // Columns come first, so a window 80 wide and 24 high gives "80 24".
    return std::to_string(size->columns) + " " + std::to_string(size->rows);
  }

  // Runs tput once and accepts its output only as one whole integer. "80\n" is trimmed to "80" and
  // gives 80; "80x" stops the parse before its end and throws, as does empty output.
  // TerminalPropagation catches these throws and falls back.
  int tputDimension(std::string_view capability, bool showErrors) const override {
    platform::ProcessSpec spec;
    spec.command = {"tput", std::string(capability)};
    spec.stdIn = platform::Redirect::inherit();  // tput measures the terminal on its stdin
    spec.stdErr = showErrors ? platform::Redirect::inherit() : platform::Redirect::null();
    platform::CapturedRun run = platform::runAndCapture(spec);
    if (run.exitStatus != 0) throw platform::Failure(platform::kRuntimeException, "tput failed");
    std::string decoded = platform::decodeUtf8Replacing(run.output);
    std::string_view text = platform::trim(decoded);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
      throw platform::Failure(platform::kNumberFormatException, "For input string: \"" + std::string(text) + "\"");
    }
    return value;
  }
};

}  // namespace

bool consoleAttached() {
  // The propagator thread asks before each measurement; the static keeps that to one check, and a
  // later change of the streams goes unnoticed.
  static const bool attached = platform::stdinAndStdoutAreTerminals();
  return attached;
}

std::shared_ptr<const TerminalProbe> TerminalProbe::system() { return std::make_shared<SystemTerminalProbe>(); }

}  // namespace brod::launcher
