#pragma once
// What the tests' temporary files need from the system.

#include <cstdint>
#include <filesystem>
#include <string>

namespace filesend::test_support {

// A new folder of the test's own under the system's temporary folder;
// throws std::runtime_error.
std::filesystem::path make_temporary_directory();

// Creates `path` as a sparse file of `size` bytes holding `bytes` at
// `offset`: it takes no disk space beyond the written bytes. Throws
// std::runtime_error.
void write_sparse_file_at(const std::filesystem::path& path, std::int64_t size, std::int64_t offset,
                          const std::string& bytes);

}  // namespace filesend::test_support
