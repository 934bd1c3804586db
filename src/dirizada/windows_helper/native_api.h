#pragma once
// The resolver's own Windows helper library, "dadodododu" 0.3.3, which is not
// shipped with the program: it is looked for and loaded at run time, and
// stands behind one process-wide API object. Only the three entry points the
// resolver calls are bound.

#include <memory>
#include <optional>
#include <string>

namespace dirizada::windows_helper {

inline constexpr const char* kLibraryName = "dadodododu-0.3.3";

class NativeApi {
 public:
  virtual ~NativeApi() = default;
  /// The folder path of a known-folder identifier written in braces.
  virtual std::string GetKnownFolderPath(const std::string& folderId) = 0;
  /// The answer bytes for a zero-terminated UTF-8 variable name: a status
  /// character, then the value or an error message; none when there is nothing.
  virtual std::optional<std::string> GetUserEnvironmentVariable(const std::string& nameBytes) = 0;
  /// "columns:rows", or "error:" and a message.
  virtual std::string terminalSize() = 0;

  /// The process-wide instance; loads the library first, and fails with the
  /// platform's link failure (nothing kept) when it cannot be found.
  static std::shared_ptr<NativeApi> get();
  /// Installs an instance in place of any other.
  static void set(std::shared_ptr<NativeApi> api);
};

class LoadWindowsLibrary {
 public:
  /// Finds the library (a "java.class.path" entry named after it, else the
  /// system's library search) and loads it; run on every call, serialised.
  static void ensureInitialized();
  /// "META-INF/native/windows64/dadodododu-0.3.3.dll".
  static std::string dllResourcePath();
};

}  // namespace dirizada::windows_helper
