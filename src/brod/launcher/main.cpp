// The `brod` executable: the start-up filter, then the launcher's run
// sequence. Only this file decides how the process ends.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "brod/client/exit_request.h"
#include "brod/launcher/brod_launcher_main.h"
#include "brod/launcher/project_settings.h"
#include "platform/byte_stream.h"
#include "platform/failure.h"
#include "platform/process.h"
#include "platform/properties.h"
#include "platform/startup.h"
#include "platform/thread.h"

namespace {

using brod::launcher::printToStderr;

int run(const std::vector<std::string>& arguments) {
  platform::StartupArguments filtered = platform::filterStartupArguments(arguments, platform::Properties::process());
  if (filtered.error) {
    printToStderr(*filtered.error + "\n");
    return 1;
  }
  try {
    return brod::launcher::BrodLauncherMain::main(filtered.arguments);
  } catch (const brod::launcher::BuildHeaderDeserializationFailure& failure) {
    printToStderr(failure.message().value_or("") + "\n");
  } catch (const brod::client::ExitRequest& request) {
    return request.status;
  } catch (...) {
    printToStderr("Exception in thread \"main\" " + platform::fullReport(std::current_exception()) + "\n");
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  platform::openClosedStandardStreams();
  // A reader that went away makes writes fail instead of ending the process;
  // threads started later inherit this, children get their default back.
  platform::blockBrokenPipeSignal();
  // A run starts one short-lived helper thread per connection; a heap of its
  // own would cost that thread more than its whole job.
  platform::useSingleAllocatorArena();
  int status = run(platform::programArguments(argc, argv));
  std::fflush(nullptr);
  // Relay and terminal threads may still be running; ending without static
  // destructors keeps them from touching torn-down state.
  std::_Exit(status);
}
