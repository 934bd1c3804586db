/*
 * Finds and loads the helper library at run time and wraps its entry points in one process-wide
 * NativeApi object. get returns the installed object when there is one; otherwise it runs
 * ensureInitialized, wraps the loaded library and installs the result. loadLock guards the loaded
 * library, while the installed pointer is read and written through atomic calls. An object given
 * to set beforehand therefore keeps get from loading anything.
 */
#include "dirizada/windows_helper/native_api.h"

#include <atomic>
#include <mutex>

#include "platform/dynamic_library.h"
#include "platform/fs.h"
#include "platform/fs_path.h"
#include "platform/properties.h"
#include "platform/text.h"

namespace dirizada::windows_helper {
namespace {

const std::string kDllFileName = std::string(kLibraryName) + ".dll";

std::mutex& loadLock() {
  static std::mutex lock;
  return lock;
}

// The library once loaded; loading it again is a no-op, so the first stays.
std::optional<platform::DynamicLibrary>& loadedLibrary() {
  static std::optional<platform::DynamicLibrary> library;
  return library;
}

std::optional<std::string> libraryOnClassPath() {
  const auto& properties = platform::Properties::process();
  const std::string classPath = properties.getOr("java.class.path", "");
  const std::string separator = properties.getOr("path.separator", ":");
  // The split below works on a single character, so a separator of any other length rules the
  // class path out and leaves the system's search.
  if (separator.size() != 1) return std::nullopt;
  for (const auto& entry : platform::split(classPath, separator.front())) {
    const auto path = platform::FsPath::parse(entry).toAbsolute();
    // The entry must name the library file itself; a directory that holds it does not match.
    if (path.nameCount() == 0 || path.name(path.nameCount() - 1) != kDllFileName) continue;
    if (std::filesystem::is_regular_file(path.text())) return path.text();
  }
  return std::nullopt;
}

// Each entry point takes zero-terminated UTF-8 arguments and answers a
// zero-terminated UTF-8 text that the library owns, or null for no answer.
using UnaryEntry = const char* (*)(const char*);
using NullaryEntry = const char* (*)();

std::optional<std::string> answerOf(const char* text) {
  if (text == nullptr) return std::nullopt;
  // The copy stops at the text's zero byte, so one is put back for callers that expect terminated
  // bytes. An empty text thus becomes a single zero byte, distinct from null.
  return std::string(text) + '\0';
}

class DefaultNativeApi : public NativeApi {
 public:
  explicit DefaultNativeApi(const platform::DynamicLibrary& library) : library_(library) {}

  std::string GetKnownFolderPath(const std::string& folderId) override {
    const auto entry = reinterpret_cast<UnaryEntry>(library_.symbol("GetKnownFolderPathNative"));
    const char* answer = entry(folderId.c_str());
    // Null becomes an empty string here, so callers cannot tell it from an empty answer.
    return answer == nullptr ? std::string() : std::string(answer);
  }

  std::optional<std::string> GetUserEnvironmentVariable(const std::string& nameBytes) override {
    const auto entry = reinterpret_cast<UnaryEntry>(library_.symbol("GetUserEnvironmentVariableNative"));
    return answerOf(entry(nameBytes.c_str()));
  }

  std::string terminalSize() override {
    const auto entry = reinterpret_cast<NullaryEntry>(library_.symbol("terminalSizeNative"));
    const char* answer = entry();
    return answer == nullptr ? std::string() : std::string(answer);
  }

 private:
  platform::DynamicLibrary library_;
};

std::shared_ptr<NativeApi>& installed() {
  static std::shared_ptr<NativeApi> api;
  return api;
}

}  // namespace

std::string LoadWindowsLibrary::dllResourcePath() { return "META-INF/native/windows64/" + kDllFileName; }

void LoadWindowsLibrary::ensureInitialized() {
  std::lock_guard guard(loadLock());
  // The program carries no copy of the library among its resources, so the
  // class path and the system's search are the only places it can come from.
  const auto chosen = libraryOnClassPath();
  // A failure raised here leaves loadedLibrary() as it was, so a later call can try again.
  auto library = platform::DynamicLibrary::open(chosen.value_or(kDllFileName));
  if (!loadedLibrary()) loadedLibrary().emplace(library);
}

std::shared_ptr<NativeApi> NativeApi::get() {
  if (auto api = std::atomic_load(&installed())) return api;
  // This call takes and releases loadLock itself, so it must stay outside the block below: one
  // thread cannot lock a std::mutex twice. It must also come first, because the block dereferences
  // the loaded library.
  LoadWindowsLibrary::ensureInitialized();
  std::shared_ptr<NativeApi> api;
  {
    std::lock_guard guard(loadLock());
    api = std::make_shared<DefaultNativeApi>(*loadedLibrary());
  }
  std::atomic_store(&installed(), api);
  return api;
}

void NativeApi::set(std::shared_ptr<NativeApi> api) { std::atomic_store(&installed(), std::move(api)); }

}  // namespace dirizada::windows_helper
