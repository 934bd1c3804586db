/*
 * Supplies two interchangeable sources of Windows known folders, the native helper and PowerShell,
 * each built anew whenever its supplier is called.
 */
#include "dirizada/paths/windows_providers.h"

#include "dirizada/paths/shaded/dirs/impl/windows_power_shell.h"
#include "dirizada/windows_helper/windows_environment_variables.h"

namespace dirizada::paths {
namespace {

using shaded::dirs::impl::Windows;

class WindowsJni : public Windows {
 public:
  // Answers keep the order and number of the identifiers, which callers rely on to pick folders by
  // index. Identifiers arrive bare and the helper is given them in braces.
  std::vector<std::optional<std::string>> winDirs(const std::vector<std::string>& folderIds) override {
    std::vector<std::optional<std::string>> folders;
    for (const auto& id : folderIds)
      folders.emplace_back(windows_helper::WindowsKnownFolders::knownFolderPath("{" + id + "}"));
    return folders;
  }
};

}  // namespace

shaded::dirs::impl::WindowsSupplier windowsJniSupplier() {
  return [] { return std::make_unique<WindowsJni>(); };
}

shaded::dirs::impl::WindowsSupplier windowsPowerShellSupplier() {
  return [] { return std::make_unique<shaded::dirs::impl::WindowsPowerShell>(); };
}

}  // namespace dirizada::paths
