/*
 * Claims a new file with a random name in the temporary directory and keeps only its path, by
 * which the destructor deletes it.
 */
#define _CRT_RAND_S
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "platform/capture_file.h"
#include "platform/failure.h"
#include "platform/wide_windows.h"

namespace platform {

CaptureFile::CaptureFile() {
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
    // CREATE_NEW fails when the name is taken, so an existing file is never reused. Only that
    // error draws another number; any other ends the loop and throws below.
    file.reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr));
  } while (!file.valid() && GetLastError() == ERROR_FILE_EXISTS);
  if (!file.valid()) throw ioFailure("Cannot create a capture file: " + windows::lastErrorText());
  path_ = path.string();
}

CaptureFile::~CaptureFile() { DeleteFileW(std::filesystem::path(path_).c_str()); }

}  // namespace platform
