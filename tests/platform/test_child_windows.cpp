// The second process of the Windows process, lock and console tests. It
// reports on standard output, one line per answer:
//   args <words...>       each word as it arrived
//   exit <status>         nothing; ends with that status
//   env <name>            the variable's value, or "unset"
//   cwd                   the working directory
//   handle <value> <path> "inherited" when the handle value names that file here
//   lock <path>           "locked" or "busy" after a try
//   hold <path>           "held" once locked; unlocks when standard input ends
//   open <path> <sharing> "open" once the file is open with that sharing
//                         ("read-write" or "none"); closes it when standard input ends
//   console <file>        writes the console's size, "columns x rows" or "none", to the file
//   linger <file> <lines...> writes its process id to the file, says each line,
//                         then waits until it is ended

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/byte_stream.h"
#include "platform/env.h"
#include "platform/file_lock.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/wide_windows.h"

namespace {

void say(const std::string& line) { platform::standardOutput()->write(line + "\n"); }

void waitForEndOfInput() {
  char buffer[64];
  while (platform::standardInput()->read(buffer, sizeof buffer) > 0) {
  }
}

bool handleNamesFile(const std::string& value, const std::string& path) {
  HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(std::stoll(value)));
  wchar_t name[MAX_PATH];
  const DWORD length = GetFinalPathNameByHandleW(handle, name, MAX_PATH, 0);
  if (length == 0 || length >= MAX_PATH) return false;
  std::string seen = platform::windows::fromWide(std::wstring_view(name, length));
  return seen.size() >= path.size() && seen.compare(seen.size() - path.size(), path.size(), path) == 0;
}

int run(const std::vector<std::string>& words) {
  const std::string& mode = words.at(0);
  if (mode == "args") {
    for (std::size_t i = 1; i < words.size(); ++i) say(words[i]);
  } else if (mode == "exit") {
    return std::stoi(words.at(1));
  } else if (mode == "env") {
    say(platform::getEnv(words.at(1)).value_or("unset"));
  } else if (mode == "cwd") {
    say(platform::workingDirectory());
  } else if (mode == "handle") {
    say(handleNamesFile(words.at(1), words.at(2)) ? "inherited" : "not inherited");
  } else if (mode == "lock") {
    platform::LockFile lock(words.at(1));
    say(lock.tryLock() ? "locked" : "busy");
  } else if (mode == "hold") {
    platform::LockFile lock(words.at(1));
    lock.lock();
    say("held");
    waitForEndOfInput();
  } else if (mode == "open") {
    // As the C runtime's and the JVM's readers open a file: never sharing
    // its deletion or renaming, and with "none" not even reads.
    const DWORD sharing = words.at(2) == "none" ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    platform::windows::OwnedHandle file(CreateFileW(std::filesystem::path(words.at(1)).c_str(), GENERIC_READ, sharing,
                                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) return 3;
    say("open");
    waitForEndOfInput();
  } else if (mode == "console") {
    const auto size = platform::controllingTerminalSize();
    std::ofstream(words.at(1)) << (size ? std::to_string(size->columns) + " x " + std::to_string(size->rows)
                                        : std::string("none"));
  } else if (mode == "linger") {
    std::ofstream(words.at(1)) << GetCurrentProcessId();
    for (std::size_t i = 2; i < words.size(); ++i) say(words[i]);
    Sleep(INFINITE);
  } else {
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words = platform::programArguments(argc, argv);
  if (words.empty()) return 2;
  return run(words);
}
