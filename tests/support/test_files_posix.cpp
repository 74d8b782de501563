/*
 * Makes the tests' folders and sparse files with POSIX calls, and throws when one cannot be
 * created or filled.
 */
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/test_files.h"

namespace filesend::test_support {

std::filesystem::path make_temporary_directory() {
    std::string templ = std::filesystem::temp_directory_path() / "filesend-test-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable buffer, which then holds the
    // folder's real name.
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return templ;
}

void write_sparse_file_at(const std::filesystem::path& path, std::int64_t size, std::int64_t offset,
                          const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + path.string());
    // ftruncate sets the length without writing, which leaves a hole. The outcome is kept so that
    // the descriptor is closed before the throw.
    const bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0 &&
                    ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                        static_cast<ssize_t>(bytes.size());
    ::close(fd);
    if (!ok) throw std::runtime_error("cannot fill " + path.string());
}

}  // namespace filesend::test_support
