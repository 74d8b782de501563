#pragma once
// The bytes of every test and benchmark file: byte i of the pattern depends
// on i alone and has no period a wrong offset could hide behind, so a chunk
// from the wrong offset, or from another file, is caught.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace filesend::test_support {

// Byte i of the pattern.
inline char pattern_byte(std::int64_t i) {
    const auto x = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull;
    return static_cast<char>(x >> 56);
}

// `count` bytes of the pattern from `offset` on. Bytes from another offset
// make other content of the same size.
inline std::string pattern_bytes(std::int64_t offset, std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) bytes[i] = pattern_byte(offset + std::int64_t(i));
    return bytes;
}

// Creates (or truncates) `path` holding the first `size` bytes of the
// pattern, written in blocks so that a large file never sits in memory.
// Throws std::runtime_error.
void write_pattern_file(const std::filesystem::path& path, std::int64_t size);

}  // namespace filesend::test_support
