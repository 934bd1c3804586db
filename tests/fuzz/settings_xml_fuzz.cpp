// Maven settings files as the proxy set-up reads them: the XML events and
// the proxy entries gathered from them.

#include "dirizada/proxy/setup_proxy.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dirizada::proxy::SetupProxy::Handler handler;
  handler.startDocument();
  brod::fuzz::refusalsAllowed(
      [&] { dirizada::core::xml::parseWithExpat(brod::fuzz::textOf(data, size), handler, {}); });
  for (const auto& proxy : handler.getProxies()) {
    for (const auto& [key, value] : proxy) {
      if (key.empty()) __builtin_trap();
    }
  }
  return 0;
}
