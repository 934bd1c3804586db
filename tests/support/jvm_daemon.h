#pragma once
// Starting the JVM test daemon (tests/fixtures) the way the launcher starts the
// real one: "java -Dfile.encoding=UTF-8 -cp <jar> brod.daemon.BrodDaemonMain
// <canonical daemon directory> regular", output into the directory's "stdout"
// and "stderr", working directory its "sandbox".

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/process.h"

namespace testing_support {

/// The test daemon's jar in the build tree.
std::string testDaemonJar();

/// Starts a test daemon for the directory, with extra "-D" properties (for
/// example {"brod.test.daemon.startup", "die:boom"}).
std::shared_ptr<platform::Process> startTestDaemon(const std::string& daemonDir,
                                                   const std::map<std::string, std::string>& properties = {});

/// Waits up to `timeoutMillis` until the daemon holds daemonLock of the
/// directory; false at once when the daemon ends first.
bool waitForDaemonLock(const std::string& daemonDir, platform::Process& daemon, std::int64_t timeoutMillis);

/// Byte i of the daemon's test pattern.
inline char patternByte(std::uint32_t i, std::uint32_t salt) { return static_cast<char>((i * 31 + salt) ^ (i >> 8)); }
std::string patternBytes(std::size_t size, std::uint32_t salt);

}  // namespace testing_support
