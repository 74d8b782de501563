/*
 * Hashes a buffer in one update, or a file in blocks of 1 MiB, and returns the digest in hex.
 */
#include "tests/support/sha256.h"

#include <fstream>
#include <span>
#include <vector>

#include "receive/sha256_digest.h"

namespace filesend::test_support {

std::string sha256_of(std::string_view bytes) {
    Sha256Digest digest;
    digest.update(std::span<const char>(bytes.data(), bytes.size()));
    return digest.hex_digest();
}

std::string sha256_of_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    Sha256Digest digest;
    // The last, short read fails but leaves its bytes counted in gcount(); the next one counts 0
    // and ends the loop.
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        digest.update(std::span<const char>(block.data(), static_cast<std::size_t>(in.gcount())));
    }
    return digest.hex_digest();
}

}  // namespace filesend::test_support
