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

#include "core/system_error_text.h"
#include "core/unique_fd.h"

namespace filesend::bench {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + system_error_text(errno));
}

}  // namespace

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/filesend-bench-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) fail("mkdtemp " + pattern);
    path_ = name.data();
}

TempDir::~TempDir() {
    std::error_code ignored;  // a leftover temp dir must not turn into a crash at exit
    std::filesystem::remove_all(path_, ignored);
}

void make_test_file(const std::filesystem::path& path, std::int64_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create " + path.string());
    std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (std::int64_t written = 0; written < size;) {
        for (auto& word : block) {  // xorshift64: cheap and never repeats within the file
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        const auto bytes = static_cast<std::streamsize>(
            std::min<std::int64_t>(size - written, static_cast<std::int64_t>(block.size() * 8)));
        out.write(reinterpret_cast<const char*>(block.data()), bytes);
        written += bytes;
    }
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
    warm_page_cache(path);
}

void warm_page_cache(const std::filesystem::path& path) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) fail("open " + path.string());
    std::vector<char> buffer(1 << 20);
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
    if (size_ == 0) return;
    void* mapping = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, file.get(), 0);
    if (mapping == MAP_FAILED) fail("mmap " + path.string());
    data_ = static_cast<const char*>(mapping);
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
}

bool MappedFile::matches(std::int64_t offset, std::span<const char> chunk) const {
    if (offset < 0 || offset > size() ||
        static_cast<std::int64_t>(chunk.size()) > size() - offset) {
        return false;
    }
    return chunk.empty() || std::memcmp(data_ + offset, chunk.data(), chunk.size()) == 0;
}

}  // namespace filesend::bench
