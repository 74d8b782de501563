/*
 * Turns bytes into hex, high half first; 0x0a gives "0a", so leading zeros stay, and empty input
 * gives empty text.
 */
#include "receive/sha256_digest_hex.h"

namespace filesend {

std::string lowercase_hex(std::span<const unsigned char> bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0xF];
    }
    return text;
}

}  // namespace filesend
