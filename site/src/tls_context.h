// The site's TLS settings, loaded once from the certificate chain and key files.
#pragma once

#include <openssl/ssl.h>

#include <memory>
#include <string>

#include "common/result.h"

namespace olvane::site {

struct TlsContextFree {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using TlsContext = std::unique_ptr<SSL_CTX, TlsContextFree>;

// TLS 1.2 and later with OpenSSL's default ciphers, no renegotiation; a failure when
// the files cannot be read or the key does not match the certificate.
Result<TlsContext> loadTlsContext(const std::string& certFile, const std::string& keyFile);

}  // namespace olvane::site
