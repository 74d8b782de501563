#pragma once
// SHA-256 in hex, as filesend-fetch prints it, of bytes and of a whole file.

#include <filesystem>
#include <string>
#include <string_view>

namespace filesend::test_support {

std::string sha256_of(std::string_view bytes);
// Read in blocks, so that a large file never sits in memory.
std::string sha256_of_file(const std::filesystem::path& path);

}  // namespace filesend::test_support
