#pragma once
// Small POSIX helpers for the window's tests: free loopback ports, a socket
// that holds a port, files with known contents, and a second holder of a
// file's exclusive lock.

#include <QString>
#include <cstdint>
#include <string>

namespace filesend::testing {

// Listens on 127.0.0.1 at a port the system chose, until destroyed.
class ListeningSocket {
public:
    ListeningSocket();
    ~ListeningSocket();
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A port nothing listens on at the moment of the call.
std::uint16_t free_port();

// size bytes of a pattern that differs from offset to offset.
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

}  // namespace filesend::testing
