/*
 * Loads a trust store file into a Windows certificate store and decides whether a server's chain
 * reaches one of its certificates. Opening picks the JKS or PKCS12 path by the leading bytes, and
 * both give a shared handle that closes itself. For the check, Windows only builds the chain; the
 * verdict comes from walking it here and comparing each link with the opened store.
 */
#include "platform/trust_store_windows.h"

#include <vector>

#include "platform/failure.h"
#include "platform/fs.h"
#include "platform/trust_store_jks.h"
#include "platform/wide_windows.h"

namespace platform::windows {
namespace {

CertificateStore own(HCERTSTORE store) {
  // A null handle gives a holder that tests false, which is how the callers detect a failed open.
  return CertificateStore(store, [](void* handle) { CertCloseStore(static_cast<HCERTSTORE>(handle), 0); });
}

CertificateStore jksStore(const std::string& path, const std::string& bytes,
                          const std::optional<std::string>& password) {
  const std::vector<std::string> certificates = jksCertificates(path, bytes, password);
  CertificateStore store = own(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
  if (!store) refuseTrustStore(path, "cannot be held: " + lastErrorText());
  for (const std::string& der : certificates) {
    // Adding always lets the same certificate appear under two aliases, where adding only new ones
    // would fail on the second.
    if (!CertAddEncodedCertificateToStore(static_cast<HCERTSTORE>(store.get()), X509_ASN_ENCODING,
                                          reinterpret_cast<const BYTE*>(der.data()), static_cast<DWORD>(der.size()),
                                          CERT_STORE_ADD_ALWAYS, nullptr)) {
      refuseTrustStore(path, "holds a certificate that cannot be read");
    }
  }
  return store;
}

// The bytes are taken as mutable because the blob structure holds a non-const pointer.
CertificateStore pkcs12Store(const std::string& path, std::string& bytes, const std::optional<std::string>& password) {
  CRYPT_DATA_BLOB blob{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data())};
  if (!PFXIsPFXBlob(&blob)) refuseTrustStore(path, "is neither a JKS nor a PKCS12 store");
  // The store's keys, if any, stay in memory: a trust store lends only its
  // certificates.
  HCERTSTORE store = PFXImportCertStore(&blob, toWide(password.value_or("")).c_str(), PKCS12_NO_PERSIST_KEY);
  if (!store) refuseTrustStore(path, "cannot be opened: its password is wrong or it is corrupt");
  return own(store);
}

bool inStore(PCCERT_CONTEXT certificate, HCERTSTORE store) {
  PCCERT_CONTEXT found =
      CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, certificate, nullptr);
  if (!found) return false;
  // A successful find returns a context of its own that must be released; only its existence
  // matters here.
  CertFreeCertificateContext(found);
  return true;
}

// What makes a link of the chain unusable, whatever anchors it.
constexpr DWORD kBrokenLink = CERT_TRUST_IS_NOT_TIME_VALID | CERT_TRUST_IS_REVOKED | CERT_TRUST_IS_NOT_SIGNATURE_VALID |
                              CERT_TRUST_IS_NOT_VALID_FOR_USAGE | CERT_TRUST_IS_CYCLIC |
                              CERT_TRUST_INVALID_BASIC_CONSTRAINTS;

}  // namespace

CertificateStore openTrustStore(const std::string& path, const std::optional<std::string>& password) {
  std::string bytes;
  try {
    bytes = readFile(path);
  } catch (const Failure&) {
    refuseTrustStore(path, "cannot be read");
  }
  if (isJksStore(bytes)) return jksStore(path, bytes, password);
  return pkcs12Store(path, bytes, password);
}

bool chainEndsInStore(PCCERT_CONTEXT server, const CertificateStore& trusted) {
  // The chain may pass through the store's certificates and those the server
  // sent; the system's stores only fill in links the server left out.
  const CertificateStore candidates = own(CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
  if (!candidates) return false;
  CertAddStoreToCollection(static_cast<HCERTSTORE>(candidates.get()), static_cast<HCERTSTORE>(trusted.get()), 0, 0);
  // A server certificate may come without a store, and then just the trusted ones join the
  // collection.
  if (server->hCertStore) CertAddStoreToCollection(static_cast<HCERTSTORE>(candidates.get()), server->hCertStore, 0, 0);
  CERT_CHAIN_PARA parameters{};
  parameters.cbSize = sizeof parameters;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  // Success means a chain was built, not that it is good: problems are reported in each element's
  // status.
  if (!CertGetCertificateChain(nullptr, server, nullptr, static_cast<HCERTSTORE>(candidates.get()), &parameters, 0,
                               nullptr, &chain)) {
    return false;
  }
  bool anchored = false;
  if (chain->cChain > 0) {
    const CERT_SIMPLE_CHAIN& simple = *chain->rgpChain[0];
    // Elements run from the server's certificate towards the root. With server, intermediate and
    // root, and only the root in the store, an expired intermediate stops the walk at i = 1 and
    // the answer is false.
    for (DWORD i = 0; i < simple.cElement; ++i) {
      const CERT_CHAIN_ELEMENT& element = *simple.rgpElement[i];
      // Tested before the lookup, so a stored certificate that is itself expired anchors nothing.
      // An untrusted root is not in the mask, since a private authority is unknown to Windows.
      if (element.TrustStatus.dwErrorStatus & kBrokenLink) break;
      if (inStore(element.pCertContext, static_cast<HCERTSTORE>(trusted.get()))) {
        anchored = true;
        break;
      }
    }
  }
  // Released after the walk because the elements belong to the chain; both breaks lead here.
  CertFreeCertificateChain(chain);
  return anchored;
}

}  // namespace platform::windows
