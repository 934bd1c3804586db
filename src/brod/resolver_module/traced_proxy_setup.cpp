#include "brod/resolver_module/traced_proxy_setup.h"

#include "dirizada/platform_resolve.h"
#include "platform/fs.h"
#include "platform/input_trace.h"

namespace brod::resolver_module {

using resolver_interface::ProcessInput;
using resolver_interface::ProxySetupReads;

ProxySetupReads tracedProxySetup() {
  // Opened before the files are chosen: choosing them reads the inputs too.
  platform::InputTrace trace;
  ProxySetupReads reads;
  // Each identity is taken before the set-up reads the file, so a change
  // made meanwhile shows as a change on the next run.
  for (const auto& file : dirizada::PlatformResolve::proxySetupInputs()) {
    reads.files.push_back({file.string(), platform::fileIdentity(file)});
  }
  dirizada::PlatformResolve::proxySetup();
  for (const platform::InputTrace::Read& read : trace.reads()) {
    reads.inputs.push_back({read.kind == platform::InputTrace::Kind::property ? ProcessInput::Kind::property
                                                                              : ProcessInput::Kind::variable,
                            read.name});
  }
  reads.readEverything = trace.readEverything();
  return reads;
}

}  // namespace brod::resolver_module
