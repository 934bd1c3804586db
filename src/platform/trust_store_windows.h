#pragma once
// JVM trust stores on Windows: the certificates of a JKS or PKCS12 store in
// a memory certificate store, and the check that a server's chain ends at
// one of them. For the platform layer's Windows HTTP file only.

#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include <memory>
#include <optional>
#include <string>

namespace platform::windows {

/// A certificate store, closed with its last holder.
using CertificateStore = std::shared_ptr<void>;

/// The trusted certificates of the store at `path`: of a JKS store every
/// trusted-certificate entry and the first certificate of each key entry,
/// of a PKCS12 store every certificate it holds. A given password must
/// verify the store; without one a JKS store is read unchecked and a PKCS12
/// store with the empty password. An unreadable, corrupt or unverified
/// store raises an IoFailure, whose message never shows the password.
CertificateStore openTrustStore(const std::string& path, const std::optional<std::string>& password);

/// Whether the chain of `server` (completed with the certificates in its own
/// store, which are those the server sent) reaches a certificate of
/// `trusted` with every link up to it well signed and in its validity
/// period. The system's roots count for nothing here.
bool chainEndsInStore(PCCERT_CONTEXT server, const CertificateStore& trusted);

}  // namespace platform::windows
