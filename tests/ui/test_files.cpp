/*
 * Fills test files with bytes their size alone determines, and probes a file's lock through a
 * separate open of that file.
 */
#include "tests/ui/test_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace filesend::test_support {

std::string file_contents(std::size_t size) { return pattern_bytes(0, size); }

void write_file(const QString& path, std::size_t size) {
    QFile file(path);
    const std::string bytes = file_contents(size);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
        throw std::runtime_error("cannot write the test file");
    }
}

FileLock::FileLock(const QString& path)
    : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {
    // flock ties a lock to one open of the file, so this one conflicts even with a lock held
    // elsewhere in this process.
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace filesend::test_support
