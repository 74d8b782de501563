/*
 * Maps each stack as one region, the guard page at its lowest address and the usable bytes above.
 * A null mapping_ with both sizes zero is the empty state; moves leave it behind and unmap returns
 * early on it, so a region is released once, by its last holder.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "net/thread_stack.h"

namespace filesend {
namespace {

std::size_t page_size() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

}  // namespace

// With 4096-byte pages, a size of 1048576 maps 1052672 bytes.
ThreadStack::ThreadStack(std::size_t size) : mapping_size_(size + page_size()), size_(size) {
    // Reserved without backing: only the pages a thread touches cost memory.
    void* mapping = ::mmap(nullptr, mapping_size_, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) throw std::system_error(errno, std::generic_category(), "mmap");
    mapping_ = mapping;
    // Stacks grow down: an overflow runs into the guard page and faults.
    if (::mprotect(mapping_, page_size(), PROT_NONE) != 0) {
        // Kept first, because the munmap inside unmap may change errno.
        const int error = errno;
        // The destructor does not run for a constructor that throws, so the mapping is released
        // here.
        unmap();
        throw std::system_error(error, std::generic_category(), "mprotect");
    }
}

ThreadStack::~ThreadStack() { unmap(); }

ThreadStack::ThreadStack(ThreadStack&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)),
      mapping_size_(std::exchange(other.mapping_size_, 0)),
      size_(std::exchange(other.size_, 0)) {}

ThreadStack& ThreadStack::operator=(ThreadStack&& other) noexcept {
    // Without this test a self-move would unmap the stack it should keep.
    if (this != &other) {
        unmap();
        mapping_ = std::exchange(other.mapping_, nullptr);
        mapping_size_ = std::exchange(other.mapping_size_, 0);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void* ThreadStack::base() const { return static_cast<char*>(mapping_) + page_size(); }

void ThreadStack::unmap() {
    if (mapping_ == nullptr) return;
    ::munmap(std::exchange(mapping_, nullptr), mapping_size_);
    mapping_size_ = 0;
    size_ = 0;
}

}  // namespace filesend
