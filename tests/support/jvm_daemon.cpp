/*
 * Launches the daemon JVM as a child process and polls its lock file to learn when it is up.
 * startTestDaemon assembles the command and redirects and returns the running process, which
 * waitForDaemonLock then watches together with the lock.
 */
#include "support/jvm_daemon.h"

#include <chrono>
#include <filesystem>

#include "platform/file_lock.h"
#include "platform/fs.h"
#include "support/wait_until.h"

namespace testing_support {

std::string testDaemonJar() { return BROD_TEST_DAEMON_JAR; }

std::shared_ptr<platform::Process> startTestDaemon(const std::string& daemonDir,
                                                   const std::map<std::string, std::string>& properties) {
  // Creates the daemon directory too, which the canonical path and both output files below rely
  // on.
  std::filesystem::create_directories(daemonDir + "/sandbox");
  platform::ProcessSpec spec;
  spec.command = {"java"};
  for (const auto& [name, value] : properties) spec.command.push_back("-D" + name + "=" + value);
  // A short-lived JVM starts faster without tiered compilation's later tiers.
  spec.command.insert(spec.command.end(),
                      {"-XX:TieredStopAtLevel=1", "-Xshare:auto", "-Dfile.encoding=UTF-8", "-cp", testDaemonJar(),
                       "brod.daemon.BrodDaemonMain", platform::canonicalPath(daemonDir), "regular"});
  spec.workingDirectory = daemonDir + "/sandbox";
  spec.stdIn = platform::Redirect::pipe();
  spec.stdOut = platform::Redirect::file(daemonDir + "/stdout");
  spec.stdErr = platform::Redirect::file(daemonDir + "/stderr");
  spec.newSession = true;
  return platform::Process::start(spec);
}

bool waitForDaemonLock(const std::string& daemonDir, platform::Process& daemon, std::int64_t timeoutMillis) {
  platform::LockFile probe(daemonDir + "/daemonLock");
  bool held = false;
  waitUntil(
      [&] {
        // Getting the lock means the daemon does not hold it yet, so it is released at once;
        // keeping it would shut the daemon out.
        held = !probe.tryLock();
        if (!held) probe.unlock();
        return held || !daemon.isAlive();
      },
      std::chrono::milliseconds(timeoutMillis));
  return held;
}

std::string patternBytes(std::size_t size, std::uint32_t salt) {
  std::string bytes(size, '\0');
  // The shifted index keeps blocks of 256 from repeating: with salt 0, byte 0 is 0 but byte 256 is
  // 1.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = patternByte(static_cast<std::uint32_t>(i), salt);
  return bytes;
}

}  // namespace testing_support
