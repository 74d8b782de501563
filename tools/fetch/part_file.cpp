#include "tools/fetch/part_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "client/fetch_error.h"
#include "tools/fetch/sha256_digest.h"

namespace filesend {

PartFile::PartFile(std::filesystem::path path, bool resume) : path_(std::move(path)) {
    const int truncate = resume ? 0 : O_TRUNC;
    fd_ = UniqueFd(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | truncate, 0644));
    if (!fd_.valid()) fail("Cannot open");
    resumed_length_ = current_length();
}

void PartFile::fail(const char* action) const {
    throw FetchError(std::string(action) + " " + path_.string() + ": " + std::strerror(errno));
}

void PartFile::write_at(std::int64_t offset, std::span<const char> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd_.get(), bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail("Cannot write to");
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        offset += written;
    }
}

void PartFile::digest_prefix(std::int64_t length, Sha256Digest& digest) const {
    std::vector<char> buffer(1 << 20);
    for (std::int64_t offset = 0; offset < length;) {
        const auto wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), length - offset));
        const ssize_t got = ::pread(fd_.get(), buffer.data(), wanted, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) fail("Cannot read back");
        digest.update(std::span<const char>(buffer.data(), static_cast<std::size_t>(got)));
        offset += got;
    }
}

std::int64_t PartFile::current_length() const {
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0) fail("Cannot read the size of");
    return status.st_size;
}

void PartFile::commit(const std::filesystem::path& final_path) {
    if (::rename(path_.c_str(), final_path.c_str()) != 0) {
        throw FetchError("Cannot rename " + path_.string() + " to " + final_path.string() + ": " +
                          std::strerror(errno));
    }
}

}  // namespace filesend
