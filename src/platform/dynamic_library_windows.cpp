/*
 * Implements DynamicLibrary with LoadLibraryExW and GetProcAddress, turning their failures into
 * exceptions that carry the system's error text.
 */
#include "platform/dynamic_library.h"
#include "platform/failure.h"
#include "platform/wide_windows.h"

namespace platform {
namespace {
constexpr std::string_view kUnsatisfiedLinkError = "java.lang.UnsatisfiedLinkError";
}  // namespace

// The flag that searches the library's own directory requires a fully qualified path.
DynamicLibrary DynamicLibrary::open(const std::string& path) {
  // Its own dependencies are looked for beside it, not in the working directory.
  HMODULE handle = LoadLibraryExW(windows::toWide(path).c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (handle == nullptr) {
    throw Failure(kUnsatisfiedLinkError, "Cannot load " + path + ": " + windows::lastErrorText());
  }
  return DynamicLibrary(reinterpret_cast<void*>(handle), path);
}

void* DynamicLibrary::symbol(const char* name) const {
  // Export names are narrow strings in Windows, so the name is passed as it stands, unlike the
  // path, which is converted to UTF-16.
  FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), name);
  if (address == nullptr) {
    throw Failure(kUnsatisfiedLinkError,
                  std::string("No symbol ") + name + " in " + path_ + ": " + windows::lastErrorText());
  }
  return reinterpret_cast<void*>(address);
}

}  // namespace platform
