#include "tools/fetch/file_space.h"

namespace filesend {

// No reservation that keeps the file's length here: the writes allocate.
void reserve_file_space(int, std::int64_t, std::int64_t) {}

void release_file_space_past_end(int) {}

}  // namespace filesend
