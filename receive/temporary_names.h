#pragma once
// The names a fetch uses beside the final name while the file is incomplete.
// They must fit the folder's limit on a name's length whatever the final
// name's length, so that every name the folder can hold can be fetched.

#include <cstddef>
#include <string>

namespace filesend {

struct TemporaryNames {
    std::string part;    // the bytes so far: NAME.part
    std::string record;  // the size the part was started for: NAME.part.size
};

// NAME plus the suffix where that fits `name_max` bytes; otherwise NAME cut
// short (never inside a UTF-8 character) plus "~" and a hash of the whole
// name, so that long names alike at the start keep apart, plus the suffix.
// The same name always gives the same temporary names: a resume finds them.
TemporaryNames temporary_names(const std::string& final_name, std::size_t name_max);

}  // namespace filesend
