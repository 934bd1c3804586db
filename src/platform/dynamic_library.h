#pragma once
// Shared libraries loaded at run time (dlopen), kept for the whole process.

#include <string>

namespace platform {

class DynamicLibrary {
 public:
  /// Loads the library at `path`; throws Failure ("java.lang.UnsatisfiedLinkError")
  /// with the loader's reason when it cannot.
  static DynamicLibrary open(const std::string& path);
  /// The address of an exported symbol; throws Failure when it is missing.
  void* symbol(const char* name) const;

 private:
  DynamicLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  // Never closed: code from the library may run until the process exits.
  void* handle_;
  std::string path_;
};

}  // namespace platform
