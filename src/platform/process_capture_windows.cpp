#define _CRT_RAND_S
#include <stdlib.h>

#include <cstdio>

#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/wide_windows.h"

namespace platform {

// The output goes through a private temporary file rather than a pipe, so a
// child that writes more than a pipe holds can never block on us.
CapturedRun runAndCapture(const ProcessSpec& spec) {
  wchar_t directory[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, directory) == 0) {
    throw ioFailure("Cannot create a capture file: " + windows::lastErrorText());
  }
  std::filesystem::path path;
  windows::OwnedHandle file;
  do {
    unsigned int random = 0;
    rand_s(&random);
    char name[32];
    std::snprintf(name, sizeof name, "brod-capture-%08x.tmp", random);
    path = std::filesystem::path(directory) / name;
    file.reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr));
  } while (!file.valid() && GetLastError() == ERROR_FILE_EXISTS);
  if (!file.valid()) throw ioFailure("Cannot create a capture file: " + windows::lastErrorText());
  file.reset();
  struct Remove {
    std::filesystem::path path;
    ~Remove() { DeleteFileW(path.c_str()); }
  } remove{path};

  ProcessSpec capturing = spec;
  capturing.stdOut = Redirect::file(path.string());
  CapturedRun run;
  run.exitStatus = Process::start(capturing)->waitFor();
  run.output = readFile(path);
  return run;
}

}  // namespace platform
