#pragma once
// Random identifiers built on the platform's random source.

#include <cstddef>
#include <string>

namespace tallowbox {

std::string uuid_v4();                          // lower-case, hyphenated
std::string random_alphanumeric(std::size_t count);  // A-Z a-z 0-9

}  // namespace tallowbox
