#include "site/src/tls_context.h"

namespace olvane::site {

namespace {

constexpr const char* kCannotLoad = "cannot load the certificate or key";

}  // namespace

Result<TlsContext> loadTlsContext(const std::string& certFile, const std::string& keyFile) {
  TlsContext context(SSL_CTX_new(TLS_server_method()));
  if (!context) return Failure{kCannotLoad};
  SSL_CTX* raw = context.get();
  SSL_CTX_set_min_proto_version(raw, TLS1_2_VERSION);
  SSL_CTX_set_options(raw, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
  // Writes on non-blocking sockets may be partial and resumed from a moved buffer;
  // idle connections give their buffers back.
  SSL_CTX_set_mode(raw, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                            SSL_MODE_RELEASE_BUFFERS);
  if (SSL_CTX_use_certificate_chain_file(raw, certFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(raw, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(raw) != 1) {
    return Failure{kCannotLoad};
  }
  return context;
}

}  // namespace olvane::site
