#pragma once
// The Windows known-folder providers the directory rules may be handed.

#include "dirizada/paths/shaded/dirs/impl/windows.h"

namespace dirizada::paths {

/// Asks the native helper library for each folder.
shaded::dirs::impl::WindowsSupplier windowsJniSupplier();
/// The PowerShell provider.
shaded::dirs::impl::WindowsSupplier windowsPowerShellSupplier();

}  // namespace dirizada::paths
