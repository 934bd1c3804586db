#pragma once
// JKS key stores read by hand, on every system: the format is simple, and
// neither Windows nor OpenSSL reads it. For the platform layer's trust-store
// files only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Raises the IoFailure "Trust store PATH: REASON".
[[noreturn]] void refuseTrustStore(const std::string& path, std::string_view reason);

/// Whether the bytes start as a JKS store does.
bool isJksStore(std::string_view bytes);

/// The DER certificates of a JKS store's trusted-certificate entries and the
/// first certificate of each key entry, in their order. A given password
/// must verify the store's integrity; without one the store is read
/// unchecked (its certificates are public). A corrupt or unverified store
/// raises refuseTrustStore's failure, which never shows the password.
std::vector<std::string> jksCertificates(const std::string& path, std::string_view bytes,
                                         const std::optional<std::string>& password);

}  // namespace platform
