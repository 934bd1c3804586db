// One command over an open connection: the init data, then the two pumps.

#include <exception>

#include "brod/client/server_launcher.h"
#include "brod/constants/input_pumper.h"
#include "brod/constants/proxy_stream.h"
#include "platform/byte_stream.h"
#include "platform/net.h"
#include "platform/thread_name.h"

namespace brod::client {
namespace {

constexpr std::size_t kSocketBufferSize = 8192;

// Pump threads report nothing upwards: an escaping exception would end the
// process, and a pump that fails simply stops.
template <typename Body>
std::thread startPumpThread(std::string name, Body body) {
  return std::thread([name = std::move(name), body = std::move(body)]() mutable {
    platform::setCurrentThreadName(name);
    platform::blockBrokenPipeSignal();
    try {
      body();
    } catch (...) {
    }
  });
}

}  // namespace

struct ServerLauncher::PumperThread::State {
  constants::ProxyStream::Pumper pumper;
  std::thread thread;
};

ServerLauncher::PumperThread::PumperThread(std::shared_ptr<platform::BufferedInputStream> src,
                                           std::shared_ptr<platform::OutputStream> destOut,
                                           std::shared_ptr<platform::OutputStream> destErr,
                                           const std::string& name)
    : state_(new State{constants::ProxyStream::Pumper(std::move(src), std::move(destOut), std::move(destErr)), {}}) {
  state_->thread = startPumpThread(name, [pumper = &state_->pumper] { pumper->run(); });
}

ServerLauncher::PumperThread::~PumperThread() { join(); }

void ServerLauncher::PumperThread::join() {
  if (state_->thread.joinable()) state_->thread.join();
}

std::int32_t ServerLauncher::PumperThread::exitCode() const {
  if (!state_->pumper.exitCodeSet()) throw platform::Failure(platform::kException, "Exit code not set on server exit");
  return state_->pumper.exitCode();
}

void ServerLauncher::Pumpers::stopInput() {
  if (input) input->stop();
  if (inputThread.joinable()) inputThread.join();
}

ServerLauncher::Pumpers ServerLauncher::startStreamPumpers(std::shared_ptr<platform::BufferedInputStream> socketIn,
                                                           std::shared_ptr<platform::OutputStream> socketOut,
                                                           const Streams& streams,
                                                           const std::string& connectionName) {
  Pumpers pumpers;
  pumpers.output =
      std::make_unique<PumperThread>(std::move(socketIn), streams.stdOut, streams.stdErr, "outPump-" + connectionName);
  pumpers.input = std::make_shared<constants::InputPumper>(streams.stdIn, std::move(socketOut), true);
  pumpers.inputThread = startPumpThread("inPump-" + connectionName, [input = pumpers.input] { input->run(); });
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
  // Whatever ends the run, both pumps end with it: the shutdown wakes a pump
  // blocked on the socket, and the input pump is joined so that it reads no
  // standard input meant for the next run.
  struct EndPumps {
    Pumpers& pumpers;
    platform::TcpConnection& socket;
    ~EndPumps() {
      pumpers.input->stop();
      socket.shutdown();
      pumpers.output->join();
      pumpers.stopInput();
    }
  };
  {
    EndPumps end{pumpers, *socket};
    clientLogic();
    pumpers.output->join();
  }
  return pumpers.output->exitCode();
}

std::string ServerLauncher::connectionName(const platform::TcpConnection& socket) {
  return "BrodServerLauncher[" + socket.localAddress() + " -> " + socket.remoteAddress() + "]";
}

}  // namespace brod::client
