/*
 * Implements DynamicLibrary with dlopen and dlsym, turning their failures into exceptions that
 * carry dlerror's text.
 */
#include <dlfcn.h>

#include "platform/dynamic_library.h"
#include "platform/failure.h"

namespace platform {
namespace {
constexpr std::string_view kUnsatisfiedLinkError = "java.lang.UnsatisfiedLinkError";

std::string loaderError() {
  const char* reason = dlerror();
  return reason == nullptr ? "unknown reason" : reason;
}
}  // namespace

DynamicLibrary DynamicLibrary::open(const std::string& path) {
  // RTLD_NOW makes unresolved functions fail here, not at a later call. RTLD_LOCAL keeps the
  // library's symbols from resolving references in libraries loaded afterwards.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    throw Failure(kUnsatisfiedLinkError, "Cannot load " + path + ": " + loaderError());
  }
  return DynamicLibrary(handle, path);
}

void* DynamicLibrary::symbol(const char* name) const {
  // Clears any older error, so loaderError reports this look-up.
  dlerror();
  void* address = dlsym(handle_, name);
  if (address == nullptr) {
    throw Failure(kUnsatisfiedLinkError, std::string("No symbol ") + name + " in " + path_ + ": " + loaderError());
  }
  return address;
}

}  // namespace platform
