#pragma once
// Sets or removes a variable of this process's environment, as getenv reads it.

#include <optional>
#include <string>

namespace filesend {

void set_environment(const std::string& name, const std::optional<std::string>& value);

}  // namespace filesend
