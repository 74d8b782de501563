#pragma once
// Helpers for the window's tests: files with known contents, named as Qt
// names them, and a second holder of a file's exclusive lock; the loopback
// ports come from the shared helpers.

#include <QString>
#include <cstdint>
#include <string>

#include "tests/support/ports.h"

namespace filesend::test_support {

// The pattern bytes of a file of the given size.
std::string file_contents(std::size_t size);
// Writes file_contents(size) to the path.
void write_file(const QString& path, std::size_t size);

// Opens the file and takes its exclusive lock without waiting, as another
// program would; held() says whether it got it.
class FileLock {
public:
    explicit FileLock(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace filesend::test_support
