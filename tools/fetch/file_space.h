#pragma once
// Room for a file's bytes asked of the file system before they are written,
// where the platform can: the writes then find their space in place instead
// of allocating it piece by piece. The file's length stays what was written.
// The caller reserves in bounded steps ahead of its writes, never a size a
// peer announced all at once.

#include <cstdint>

namespace filesend {

// Best effort: where the file system (or a limit on file sizes) cannot
// reserve, nothing happens and the writes allocate as they go.
void reserve_file_space(int fd, std::int64_t offset, std::int64_t length);

// Gives back what was reserved past the file's length, so that a file left
// unfinished holds only the room of its bytes. Best effort too.
void release_file_space_past_end(int fd);

}  // namespace filesend
