/*
 * Ties a descriptor to one object at a time: a move leaves -1 behind, which reset skips, so the
 * destructor of the moved-from object closes nothing.
 */
#pragma once
// Owns one descriptor (file or socket) and closes it once.

#include <unistd.h>

namespace filesend::bench {

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        // Without this test a self-move would close the descriptor it is meant to keep.
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int fd() const { return fd_; }

private:
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int fd_;
};

}  // namespace filesend::bench
