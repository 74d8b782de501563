/*
 * Writes a pattern file block by block, generating each from its own file offset.
 */
#include "tests/support/pattern.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace filesend::test_support {

void write_pattern_file(const std::filesystem::path& path, std::int64_t size) {
    constexpr std::int64_t kBlock = 1 << 20;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create " + path.string());
    for (std::int64_t written = 0; written < size;) {
        // A size of 2500000 gives blocks of 1048576, 1048576 and 402848 bytes; size 0 leaves an
        // empty file.
        const auto count = static_cast<std::size_t>(std::min(kBlock, size - written));
        const std::string block = pattern_bytes(written, count);
        out.write(block.data(), static_cast<std::streamsize>(count));
        written += static_cast<std::int64_t>(count);
    }
    // Closing flushes, so the check after it also catches late write errors.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace filesend::test_support
