#pragma once
// The system's reason when a file another open holds cannot be served.

#include <string>

namespace filesend {

std::string held_file_reason();

}  // namespace filesend
