/*
 * Appends a fixed suffix to the final name for each temporary name.
 */
#include "tools/fetch/temporary_names.h"

namespace filesend {

TemporaryNames temporary_names(const std::string& final_name) {
    return {final_name + ".part", final_name + ".part.size"};
}

}  // namespace filesend
