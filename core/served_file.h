#pragma once
// The file being served: a regular file, opened read-only and locked against
// every other locking open, with its size fixed for as long as it is held.
// The system calls are made in one file per platform.

#include <cstdint>
#include <span>
#include <string>

#include "base/unique_fd.h"
#include "core/mapped_writers.h"

namespace filesend {

class ServedFile {
public:
    // What any change of the file moves, as the platform records it.
    struct Stamp {
        std::int64_t size = 0;
        std::int64_t modified_seconds = 0;
        std::int64_t modified_nanoseconds = 0;
        std::int64_t changed_seconds = 0;
        std::int64_t changed_nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };

    // True when the path names an entry that is not a directory; "*" and "?"
    // are ordinary characters. An empty path names nothing.
    static bool exists(const std::string& path);

    // Opens and exclusively locks the file, without waiting for a writer of
    // a FIFO. A failed open, anything but a regular file or a lock held by
    // anyone else throws OpenFailed "Cannot open file "<absolute path>". <system text>".
    // A file held by another locking open gives the text of a sharing
    // violation, on Linux too; one that another process of this user holds
    // mapped for writing gives kMappedForWritingText.
    explicit ServedFile(const std::string& path);

    // Read once at open: the lock keeps other writers that lock out, and the
    // per-chunk path must not pay a system call for it.
    std::int64_t size() const noexcept { return size_; }

    // Reads up to buffer.size() bytes at the offset; fewer only at the end of
    // the file or when the system's read fails.
    std::size_t read_at(std::int64_t offset, std::span<char> buffer) const noexcept;

    // True when the file's size, modification or change time is no longer
    // what it was at open, or can no longer be told, or another process of
    // this user has been seen holding it mapped for writing (looked for at
    // most once per MappedWriterWatch::kInterval). Where the lock is only
    // advisory, a program that ignores it can still write: asked after a
    // read, this tells whether the bytes read may mix two versions.
    bool changed_since_opened() const noexcept;

    static constexpr const char* kMappedForWritingText =
        "Another program has it mapped for writing: changes made through the mapping move "
        "neither its size nor its times, so a receiver could get a mix of two versions.";

private:
    UniqueFd fd_;
    std::int64_t size_ = 0;
    Stamp opened_stamp_;
    mutable MappedWriterWatch mapped_writers_;
};

// The path made absolute against the current directory and normalised
// without resolving symbolic links, as the open error shows it.
std::string absolute_path_text(const std::string& path);

}  // namespace filesend
