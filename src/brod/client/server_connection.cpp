// One command over an open connection: the init data, then the two pumps.

#include <exception>

#include "brod/client/server_launcher.h"
#include "brod/relay/input_pumper.h"
#include "brod/relay/proxy_stream.h"
#include "platform/byte_stream.h"
#include "platform/net.h"
#include "platform/thread.h"

namespace brod::client {
namespace {

constexpr std::size_t kSocketBufferSize = 8192;

}  // namespace

void ServerLauncher::Pumpers::stopInput() {
  if (input) input->stop();
  inputThread.join();
}

std::int32_t ServerLauncher::Pumpers::exitCode() const {
  if (!output->exitCodeSet()) throw platform::Failure(platform::kException, "Exit code not set on server exit");
  return output->exitCode();
}

ServerLauncher::Pumpers ServerLauncher::startStreamPumpers(std::shared_ptr<platform::BufferedInputStream> socketIn,
                                                           std::shared_ptr<platform::OutputStream> socketOut,
                                                           const Streams& streams, const std::string& connectionName) {
  Pumpers pumpers;
  pumpers.output = std::make_unique<relay::ProxyStream::Pumper>(std::move(socketIn), streams.stdOut, streams.stdErr);
  pumpers.input = std::make_shared<relay::InputPumper>(streams.stdIn, std::move(socketOut), true);
  // A source that can never report a ready byte would only be polled, with
  // nothing ever read: such a pump needs no thread.
  if (!streams.stdIn->mayBecomeAvailable()) return pumpers;
  // The pump reports nothing upwards: an escaping exception would end the
  // process, and a pump that fails simply stops.
  pumpers.inputThread = platform::Thread::start("inPump-" + connectionName, [input = pumpers.input] {
    platform::blockBrokenPipeSignal();
    try {
      input->run();
    } catch (...) {
    }
  });
  return pumpers;
}

std::int32_t ServerLauncher::runWithConnection(const std::shared_ptr<platform::TcpConnection>& socket,
                                               const Streams& streams,
                                               const std::function<void(platform::OutputStream&)>& sendInitData,
                                               const std::function<void()>& clientLogic,
                                               const std::string& connectionName) {
  auto socketIn = std::make_shared<platform::BufferedInputStream>(socket, kSocketBufferSize);
  auto socketOut = std::make_shared<platform::BufferedOutputStream>(socket, kSocketBufferSize);
  try {
    sendInitData(*socketOut);
    socketOut->flush();
  } catch (const platform::Failure&) {
    throw platform::Failure(platform::kException, "Failed to send the init data", std::current_exception());
  }
  Pumpers pumpers = startStreamPumpers(socketIn, socketOut, streams, connectionName);
  // Whatever ends the run, the input pump ends with it: it is stopped and
  // joined so that it reads no standard input meant for the next run.
  struct EndInput {
    Pumpers& pumpers;
    platform::TcpConnection& socket;
    ~EndInput() {
      pumpers.input->stop();
      socket.shutdown();
      pumpers.stopInput();
    }
  };
  {
    EndInput end{pumpers, *socket};
    clientLogic();
    // The caller would only wait for the output pump, so it runs the pump
    // itself and no thread is started for it. Output that arrives while the
    // client logic runs waits in the socket until then. A standard stream
    // whose reader has gone reports EPIPE rather than ending the process.
    platform::blockBrokenPipeSignal();
    pumpers.output->run();
  }
  return pumpers.exitCode();
}

std::string ServerLauncher::connectionName(const platform::TcpConnection& socket) {
  return "BrodServerLauncher[" + socket.localAddress() + " -> " + socket.remoteAddress() + "]";
}

}  // namespace brod::client
