#pragma once
// A fresh private temporary file that a child's output goes to, removed with
// the object. For the platform layer's own files only.

#include <string>

namespace platform {

class CaptureFile {
 public:
  /// Creates the file; throws an input/output Failure when it cannot.
  CaptureFile();
  ~CaptureFile();
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace platform
