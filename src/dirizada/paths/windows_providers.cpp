#include "dirizada/paths/windows_providers.h"

#include "dirizada/jniutils/windows_environment_variables.h"
#include "platform/failure.h"

namespace dirizada::paths {
namespace {

using shaded::dirs::impl::Windows;

class WindowsJni : public Windows {
 public:
  std::vector<std::optional<std::string>> winDirs(const std::vector<std::string>& folderIds) override {
    std::vector<std::optional<std::string>> folders;
    for (const auto& id : folderIds) folders.emplace_back(jniutils::WindowsKnownFolders::knownFolderPath("{" + id + "}"));
    return folders;
  }
};

// This build runs on POSIX systems, where no PowerShell lookup can answer;
// an "os.name" claiming Windows gets this clear failure instead.
class WindowsPowerShell : public Windows {
 public:
  std::vector<std::optional<std::string>> winDirs(const std::vector<std::string>&) override {
    throw platform::Failure("java.lang.UnsupportedOperationException",
                            "Windows known folders through PowerShell are not available in this build");
  }
};

}  // namespace

shaded::dirs::impl::WindowsSupplier windowsJniSupplier() {
  return [] { return std::make_unique<WindowsJni>(); };
}

shaded::dirs::impl::WindowsSupplier windowsPowerShellSupplier() {
  return [] { return std::make_unique<WindowsPowerShell>(); };
}

}  // namespace dirizada::paths
