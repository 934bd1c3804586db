#pragma once
// Shared libraries loaded at run time (dlopen), kept for the whole process.

#include <string>

// The text a macro stands for: the sonames and versioned symbol names that a
// library's headers give, for libraries loaded by name.
#define BROD_EXPANDED_TEXT(token) BROD_TEXT_OF(token)
#define BROD_TEXT_OF(token) #token

namespace platform {

class DynamicLibrary {
 public:
  /// Loads the library at `path`; throws Failure ("java.lang.UnsatisfiedLinkError")
  /// with the loader's reason when it cannot.
  static DynamicLibrary open(const std::string& path);
  /// The address of an exported symbol; throws Failure when it is missing.
  void* symbol(const char* name) const;
  /// Points `slot` at the exported function `name`; throws Failure when it is missing.
  template <typename Function>
  void bind(Function*& slot, const char* name) const {
    slot = reinterpret_cast<Function*>(symbol(name));
  }

 private:
  DynamicLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  // Never closed: code from the library may run until the process exits.
  void* handle_;
  std::string path_;
};

}  // namespace platform
