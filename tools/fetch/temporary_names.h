#pragma once
// The names a fetch uses beside the final name while the file is incomplete.

#include <cstddef>
#include <string>

namespace filesend {

struct TemporaryNames {
    std::string part;    // the bytes so far: NAME.part
    std::string record;  // the size the part was started for: NAME.part.size
};

TemporaryNames temporary_names(const std::string& final_name);

}  // namespace filesend
