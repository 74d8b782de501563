#pragma once
// The ".part" file a fetch writes into; it gets its final name only when
// every byte has arrived.

#include <cstdint>
#include <filesystem>
#include <span>

#include "core/unique_fd.h"

namespace filesend {

class Sha256Digest;

class PartFile {
public:
    // resume: keeps what the file holds (creating it when missing);
    // otherwise starts it empty. Throws FetchError.
    PartFile(std::filesystem::path path, bool resume);

    // Bytes the file held when opened (0 unless resumed).
    std::int64_t resumed_length() const { return resumed_length_; }
    void write_at(std::int64_t offset, std::span<const char> bytes);
    // Feeds the first `length` bytes of the file to the digest.
    void digest_prefix(std::int64_t length, Sha256Digest& digest) const;
    std::int64_t current_length() const;
    // Renames the file to its final path. Throws FetchError.
    void commit(const std::filesystem::path& final_path);

private:
    [[noreturn]] void fail(const char* action) const;

    std::filesystem::path path_;
    UniqueFd fd_;
    std::int64_t resumed_length_ = 0;
};

}  // namespace filesend
