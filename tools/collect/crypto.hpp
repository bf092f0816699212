#pragma once
// Hashes, keyed hashes and randomness from OpenSSL, in the forms the service needs.
#include <cstddef>
#include <string>
#include <string_view>

namespace ks::collect {

std::string to_hex(std::string_view bytes);
std::string sha256(std::string_view data);  // raw 32 bytes
std::string sha256_hex(std::string_view data);
std::string hmac_sha256(std::string_view key, std::string_view data);  // raw 32 bytes
std::string random_bytes(std::size_t n);  // throws when the system has no randomness
// Equal texts, compared in time that does not depend on where they differ.
bool same_text(std::string_view a, std::string_view b);

}  // namespace ks::collect
