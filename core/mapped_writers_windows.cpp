#include "core/mapped_writers.h"

namespace filesend {

// The served file is opened sharing nothing: a program that had it open for
// writing, or still holds a mapping of it, makes that open fail, and none can
// open or map it for writing while it is held.
bool mapped_for_writing_elsewhere(const UniqueFd& /*file*/) noexcept { return false; }

}  // namespace filesend
