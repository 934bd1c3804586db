#pragma once
// Handles of a daemon that a client started or found.

#include <memory>
#include <string>

namespace platform {
class Process;
}

namespace brod::client {

class LaunchedServer {
 public:
  virtual ~LaunchedServer() = default;
  /// False once the daemon's process is known to have ended.
  virtual bool isAlive() { return true; }
  /// A generic identity text; OsProcess names its process id.
  virtual std::string toString() const;

  class OsProcess;
};

/// A daemon known by its operating-system process.
class LaunchedServer::OsProcess : public LaunchedServer {
 public:
  explicit OsProcess(std::shared_ptr<platform::Process> process) : process_(std::move(process)) {}
  bool isAlive() override;
  /// "LaunchedServer.OsProcess{process=<pid>}".
  std::string toString() const override;
  const std::shared_ptr<platform::Process>& process() const { return process_; }

 private:
  std::shared_ptr<platform::Process> process_;
};

/// "<type>@<address in hex>", the identity text of log lines.
std::string identityText(std::string_view typeName, const void* object);

}  // namespace brod::client
