#include "tests/core/held_file_reason.h"

namespace filesend {

// The advisory lock is taken without waiting; a lock held elsewhere is said
// as a sharing violation is.
std::string held_file_reason() {
    return "The process cannot access the file because it is being used by another process.";
}

}  // namespace filesend
