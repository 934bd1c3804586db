#pragma once
// The certificates of a JVM key store (JKS or PKCS12) named as a trust store,
// in PEM form for the TLS library. Resolver-side only (libcrypto).

#include <optional>
#include <string>

namespace platform {

/// The trusted certificates of the store at `path` as concatenated PEM: of a
/// JKS store every trusted-certificate entry and the first certificate of
/// each key entry, of a PKCS12 store every certificate it holds. A
/// given password must verify the store's integrity; without one a JKS store
/// is read unchecked (its certificates are public) and a PKCS12 store with
/// the empty password. An unreadable, corrupt or unverified store raises an
/// IoFailure, whose message never shows the password.
std::string trustStorePem(const std::string& path, const std::optional<std::string>& password);

}  // namespace platform
