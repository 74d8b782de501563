#pragma once
// The file being served: opened read-only and locked against every other
// locking open, with its size fixed for as long as it is held.

#include <cstdint>
#include <span>
#include <string>

#include "core/unique_fd.h"

namespace filesend {

class ServedFile {
public:
    // True when the path names an entry that is not a directory; "*" and "?"
    // are ordinary characters. An empty path names nothing.
    static bool exists(const std::string& path);

    // Opens and exclusively locks the file. A failed open or a lock held by
    // anyone else throws OpenFailed "Cannot open file "<absolute path>". <system text>".
    explicit ServedFile(const std::string& path);

    // Read once at open: the lock keeps other writers that lock out, and the
    // per-chunk path must not pay a system call for it.
    std::int64_t size() const noexcept { return size_; }

    // Reads up to buffer.size() bytes at the offset; fewer only at the end of
    // the file or when the system's read fails.
    std::size_t read_at(std::int64_t offset, std::span<char> buffer) const noexcept;

private:
    UniqueFd fd_;
    std::int64_t size_ = 0;
};

// The path made absolute against the current directory and normalised
// without resolving symbolic links, as the open error shows it.
std::string absolute_path_text(const std::string& path);

}  // namespace filesend
