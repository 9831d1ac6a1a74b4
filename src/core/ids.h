#pragma once
// Random names straight from the system's entropy, for names that need only be unlikely to clash
// (temporary files). Ids a test must be able to predict come from platform::random() instead.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tallowbox {

void fill_random_bytes(std::span<std::uint8_t> out);  // OpenSSL's RAND_bytes
std::string random_alphanumeric(std::size_t count);   // A-Z a-z 0-9

}  // namespace tallowbox
