#pragma once
// The file a benchmark serves: made in a private temporary directory (a
// test_support::TempDir), filled with the tests' pattern (so a chunk from the
// wrong offset is caught), and read once so that every run finds it in the
// page cache.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace filesend::bench {

// Writes `size` bytes of the pattern to `path` and reads them back once.
void make_test_file(const std::filesystem::path& path, std::int64_t size);

// Reads the whole file so that the next reads come from the page cache.
void warm_page_cache(const std::filesystem::path& path);

// A read-only mapping of the served file, the reference every fetched chunk
// is compared with.
class MappedFile {
public:
    explicit MappedFile(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const char> bytes() const { return {data_, size_}; }
    std::int64_t size() const { return static_cast<std::int64_t>(size_); }
    // True when `chunk` equals the file's bytes at `offset`.
    bool matches(std::int64_t offset, std::span<const char> chunk) const;

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace filesend::bench
