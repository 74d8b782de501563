#pragma once
// A temporary directory for the tests' and benchmarks' files, removed with
// everything in it.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/pattern.h"
#include "tests/support/test_files.h"

namespace filesend::test_support {

class TempDir {
public:
    TempDir() : path_(make_temporary_directory()) {}
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string path(const std::string& name) const { return (path_ / name).string(); }

    // A file of `size` pattern bytes.
    std::string write_pattern_file(const std::string& name, std::size_t size) const {
        std::string file = path(name);
        test_support::write_pattern_file(file, static_cast<std::int64_t>(size));
        return file;
    }

    // A sparse file of `size` bytes holding `bytes` at `offset`; takes no disk
    // space beyond the written bytes.
    std::string write_sparse_file(const std::string& name, std::int64_t size, std::int64_t offset,
                                  const std::string& bytes) const {
        std::string file = path(name);
        write_sparse_file_at(file, size, offset, bytes);
        return file;
    }

    std::string make_directory(const std::string& name) const {
        std::filesystem::create_directory(path_ / name);
        return path(name);
    }

private:
    std::filesystem::path path_;
};

// A whole file as bytes.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A file of `size` pattern bytes in a directory of its own.
class PatternFile {
public:
    PatternFile(const std::string& name, std::size_t size)
        : path_(dir_.write_pattern_file(name, size)), bytes_(pattern_bytes(0, size)) {}

    const std::string& path() const { return path_; }
    const std::string& bytes() const { return bytes_; }

private:
    TempDir dir_;
    std::string path_;
    std::string bytes_;
};

}  // namespace filesend::test_support
