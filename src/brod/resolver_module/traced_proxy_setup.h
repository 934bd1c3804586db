#pragma once
// The resolver's proxy set-up as the module runs it for the launcher: under a
// trace of what it reads, so the launcher can remember a "no proxy" outcome
// keyed on exactly those inputs and files.

#include "brod/resolver_interface/module_interface.h"

namespace brod::resolver_module {

/// Runs the set-up and answers what it read; its failures are raised.
resolver_interface::ProxySetupReads tracedProxySetup();

}  // namespace brod::resolver_module
