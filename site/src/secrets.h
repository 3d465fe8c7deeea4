// Passwords and bearer tokens. Passwords are kept only as Argon2id hashes; a
// token is 32 random bytes given once to the player and kept only as its hash.
#pragma once

#include <string>
#include <string_view>

namespace olvane::site {

// Starts libsodium; call once before anything below.
void initSecrets();

// The Argon2id hash in its self-describing text form ($argon2id$v=19$...).
std::string hashPassword(std::string_view password);
bool verifyPassword(std::string_view storedHash, std::string_view password);
// Spends the same effort as a real check, so an unknown name answers as slowly
// as a wrong password.
void verifyAgainstNothing(std::string_view password);

// 32 random bytes in URL-safe base64 without padding (43 characters).
std::string newToken();
// What the database keeps of a token: the hex of its BLAKE2b-256 hash.
std::string tokenHash(std::string_view token);

}  // namespace olvane::site
