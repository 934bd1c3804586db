/*
 * Finds which user owns the far end of a loopback connection from the kernel's TCP tables, read as
 * text. systemSocketTable passes the IPv4 and then the IPv6 table to parseSocketTable, whose rows
 * loopbackPeerOwner searches. The accepting side lists the connection with its ports swapped, so
 * our remote port is that row's local port.
 */
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/net.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr std::string_view kListenState = "0A";
constexpr std::string_view kEstablishedState = "01";

// The kernel prints each 32-bit word of an address in host byte order.
bool parseAddress(std::string_view hex, std::array<unsigned char, 16>& bytes, std::size_t& length) {
  // Eight digits are an IPv4 address of 4 bytes, 32 an IPv6 address of 16.
  if (hex.size() != 8 && hex.size() != 32) return false;
  length = hex.size() / 2;
  for (std::size_t word = 0; word * 8 < hex.size(); ++word) {
    std::uint32_t value = 0;
    for (char digit : hex.substr(word * 8, 8)) {
      int nibble = std::isxdigit(static_cast<unsigned char>(digit)) == 0 ? -1
                   : digit <= '9'                                        ? digit - '0'
                                                                         : (digit | 0x20) - 'a' + 10;
      if (nibble < 0) return false;
      value = value << 4 | static_cast<std::uint32_t>(nibble);
    }
    // Copying the word as it lies in memory restores network order: on a little-endian machine
    // "0100007F" becomes 0x0100007F, whose bytes in memory are 7F 00 00 01, that is 127.0.0.1.
    std::memcpy(bytes.data() + word * 4, &value, 4);
  }
  return true;
}

bool isLoopbackOrAny(const std::array<unsigned char, 16>& bytes, std::size_t length, bool allowAny) {
  auto allZero = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (bytes[i] != 0) return false;
    }
    return true;
  };
  if (length == 4) return bytes[0] == 127 || (allowAny && allZero(0, 4));
  if (allZero(0, 15) && (bytes[15] == 1 || (allowAny && bytes[15] == 0))) return true;
  return allZero(0, 10) && bytes[10] == 0xff && bytes[11] == 0xff &&
         (bytes[12] == 127 || (allowAny && allZero(12, 16)));
}

bool parseEndpoint(std::string_view text, std::array<unsigned char, 16>& bytes, std::size_t& length, int& port) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos || !parseAddress(text.substr(0, colon), bytes, length)) return false;
  std::string portHex(text.substr(colon + 1));
  // Four hexadecimal digits at most keep the port within 65535.
  if (portHex.empty() || portHex.size() > 4) return false;
  char* end = nullptr;
  port = static_cast<int>(std::strtol(portHex.c_str(), &end, 16));
  return *end == '\0';
}

// The first `count` blank-separated fields of a line; fewer when it has fewer.
std::vector<std::string_view> leadingFields(std::string_view line, std::size_t count) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (fields.size() < count && (at = line.find_first_not_of(" \t", at)) != std::string_view::npos) {
    std::size_t end = line.find_first_of(" \t", at);
    fields.push_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    // At the end of the line this is npos, from which the next search finds nothing, so the loop
    // ends.
    at = end;
  }
  return fields;
}

}  // namespace

std::vector<SocketTableRow> parseSocketTable(std::string_view text) {
  std::vector<SocketTableRow> rows;
  for (const std::string& line : split(text, '\n')) {
    // The user id is the eighth field, so nothing after it needs cutting.
    std::vector<std::string_view> fields = leadingFields(line, 8);
    if (fields.size() < 8) continue;
    std::string_view slot = fields[0], local = fields[1], remote = fields[2], state = fields[3];
    std::string uid(fields[7]);
    if (slot.empty() || slot.back() != ':') continue;  // the heading
    SocketTableRow row;
    std::array<unsigned char, 16> bytes{};
    std::size_t length = 0;
    if (!parseEndpoint(local, bytes, length, row.localPort)) continue;
    // Both endpoints are parsed into the same bytes, so the local address must be judged before
    // the remote one overwrites it.
    row.loopbackOrAny = isLoopbackOrAny(bytes, length, true);
    if (!parseEndpoint(remote, bytes, length, row.remotePort)) continue;
    row.remoteLoopback = isLoopbackOrAny(bytes, length, false);
    // Rows in other states are dropped, so a kept row that is not listening is an established
    // connection, as loopbackPeerOwner relies on.
    if (state == kListenState) {
      row.listening = true;
    } else if (state != kEstablishedState) {
      continue;
    }
    char* end = nullptr;
    unsigned long owner = std::strtoul(uid.c_str(), &end, 10);
    if (*end != '\0') continue;
    row.uid = static_cast<std::uint32_t>(owner);
    rows.push_back(row);
  }
  return rows;
}

std::optional<std::uint32_t> loopbackPeerOwner(const std::vector<SocketTableRow>& rows, int localPort, int remotePort) {
  for (const auto& row : rows) {
    // For our connection from port 50000 to 8080, the accepted end has local port 8080 and remote
    // port 50000. Our own row has them the other way round and does not match.
    if (!row.listening && row.loopbackOrAny && row.remoteLoopback && row.localPort == remotePort &&
        row.remotePort == localPort) {
      return row.uid;
    }
  }
  // A separate pass, so that the row of the connection itself wins even when a listener stands
  // earlier in the table.
  for (const auto& row : rows) {
    if (row.listening && row.loopbackOrAny && row.localPort == remotePort) return row.uid;
  }
  return std::nullopt;
}

std::vector<SocketTableRow> systemSocketTable() {
  std::vector<SocketTableRow> rows;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::string content;
    try {
      content = readFile(table);
    } catch (const IoFailure&) {
      continue;  // no such table: IPv6 is off, say
    }
    auto parsed = parseSocketTable(content);
    rows.insert(rows.end(), parsed.begin(), parsed.end());
  }
  return rows;
}

}  // namespace platform
