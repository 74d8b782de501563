#pragma once
// The text form of a digest, shared by each platform's Sha256Digest.

#include <span>
#include <string>

namespace filesend {

// Two lowercase hex digits per byte.
std::string lowercase_hex(std::span<const unsigned char> bytes);

}  // namespace filesend
