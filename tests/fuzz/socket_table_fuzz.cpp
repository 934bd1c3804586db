// The kernel's socket table, read to find who owns a loopback port.

#include "fuzz/fuzz_input.h"
#include "platform/net.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<platform::SocketTableRow> rows = platform::parseSocketTable(brod::fuzz::textOf(data, size));
  // A few lookups cover the search; one per row would make the target quadratic.
  for (std::size_t i = 0; i < rows.size() && i < 8; ++i) {
    platform::loopbackPeerOwner(rows, rows[i].localPort, rows[i].remotePort);
  }
  return 0;
}
