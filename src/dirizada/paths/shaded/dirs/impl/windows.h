#pragma once
// The source of the two Windows known folders the directory rules rest on.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dirizada::paths::shaded::dirs::impl {

inline constexpr const char* kRoamingAppData = "3EB685DB-65F9-4CF6-A03A-E3EF65729F3D";
inline constexpr const char* kLocalAppData = "F1B32785-6FBA-4FCF-9D55-7B8E7F157091";

class Windows {
 public:
  virtual ~Windows() = default;
  /// One folder path per known-folder identifier (a GUID without braces), in
  /// order; an entry is none when the provider had no answer for it.
  virtual std::vector<std::optional<std::string>> winDirs(const std::vector<std::string>& folderIds) = 0;
};

/// Creates a provider on demand, so nothing of it exists off Windows.
using WindowsSupplier = std::function<std::unique_ptr<Windows>()>;

}  // namespace dirizada::paths::shaded::dirs::impl
