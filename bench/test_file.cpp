/*
 * Prepares the served file and maps it as a reference for checking fetched chunks. A system call
 * that fails here ends in an exception carrying the path and the system's error text.
 */
#include "bench/test_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "base/system_error_text.h"
#include "base/unique_fd.h"
#include "tests/support/pattern.h"

namespace filesend::bench {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + system_error_text(errno));
}

}  // namespace

void make_test_file(const std::filesystem::path& path, std::int64_t size) {
    test_support::write_pattern_file(path, size);
    warm_page_cache(path);
}

void warm_page_cache(const std::filesystem::path& path) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) fail("open " + path.string());
    std::vector<char> buffer(1 << 20);
    // Ends at the first empty read, not at a size known beforehand; a short read just moves the
    // offset by what it got.
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(file.get(), buffer.data(), buffer.size(), offset);
        if (got < 0) fail("pread " + path.string());
        if (got == 0) break;
        offset += got;
    }
}

MappedFile::MappedFile(const std::filesystem::path& path) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) fail("open " + path.string());
    size_ = static_cast<std::size_t>(std::filesystem::file_size(path));
    // mmap refuses a length of zero, so an empty file keeps a null data_, which the destructor
    // skips.
    if (size_ == 0) return;
    // The mapping stays valid after the descriptor closes at the end of this constructor.
    void* mapping = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, file.get(), 0);
    if (mapping == MAP_FAILED) fail("mmap " + path.string());
    data_ = static_cast<const char*>(mapping);
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
}

bool MappedFile::matches(std::int64_t offset, std::span<const char> chunk) const {
    // Subtracting instead of adding offset and length avoids overflow. With a size of 100, offset
    // 90 and a 20-byte chunk, 20 > 10 means no match; an empty chunk at offset 100 matches.
    if (offset < 0 || offset > size() ||
        static_cast<std::int64_t>(chunk.size()) > size() - offset) {
        return false;
    }
    return chunk.empty() || std::memcmp(data_ + offset, chunk.data(), chunk.size()) == 0;
}

}  // namespace filesend::bench
