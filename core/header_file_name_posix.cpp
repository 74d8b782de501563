/*
 * Cuts the path after its last separator of either kind, then replaces line breaks.
 */
#include <algorithm>

#include "core/header_file_name.h"

namespace filesend {

std::string header_file_name(std::string_view file_name_text) {
    const std::size_t separator = file_name_text.find_last_of("/\\");
    // "a/b\c" gives "c"; a path that ends in a separator gives an empty name.
    std::string name(separator == std::string_view::npos ? file_name_text
                                                         : file_name_text.substr(separator + 1));
    std::replace(name.begin(), name.end(), '\r', '_');
    std::replace(name.begin(), name.end(), '\n', '_');
    return name;
}

}  // namespace filesend
