#include "site/src/secrets.h"

#include <sodium.h>

#include <array>
#include <semaphore>
#include <stdexcept>

namespace olvane::site {

namespace {

constexpr size_t kTokenBytes = 32;
constexpr size_t kTokenHashBytes = 32;
// Argon2id at OWASP's recommended minimum (19 MiB, two passes): a few tenths of a
// second here. Each hash records its own costs, so raising them later still
// verifies the older hashes.
constexpr unsigned long long kArgonPasses = 2;
constexpr size_t kArgonMemoryBytes = 19 * 1024 * 1024;

// Each Argon2id run takes its memory limit in RAM; a few at a time keep a burst of
// sign-ins from exhausting the machine, the others wait their turn.
std::counting_semaphore<2> argonSlots(2);

struct ArgonSlot {
  ArgonSlot() { argonSlots.acquire(); }
  ~ArgonSlot() { argonSlots.release(); }
  ArgonSlot(const ArgonSlot&) = delete;
  ArgonSlot& operator=(const ArgonSlot&) = delete;
};

const std::string& decoyHash() {
  static const std::string hash = hashPassword("no account has this password");
  return hash;
}

}  // namespace

void initSecrets() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

std::string hashPassword(std::string_view password) {
  std::array<char, crypto_pwhash_STRBYTES> out{};
  ArgonSlot slot;
  if (crypto_pwhash_str(out.data(), password.data(), password.size(), kArgonPasses,
                        kArgonMemoryBytes) != 0) {
    throw std::runtime_error("out of memory while hashing a password");
  }
  return out.data();
}

bool verifyPassword(std::string_view storedHash, std::string_view password) {
  std::string hash(storedHash);
  ArgonSlot slot;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void verifyAgainstNothing(std::string_view password) {
  (void)verifyPassword(decoyHash(), password);
}

std::string newToken() {
  std::array<unsigned char, kTokenBytes> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  std::array<char, sodium_base64_ENCODED_LEN(kTokenBytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)>
      text{};
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  sodium_memzero(bytes.data(), bytes.size());
  return text.data();
}

std::string tokenHash(std::string_view token) {
  std::array<unsigned char, kTokenHashBytes> hash{};
  crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  std::array<char, kTokenHashBytes * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), hash.data(), hash.size());
  return hex.data();
}

}  // namespace olvane::site
