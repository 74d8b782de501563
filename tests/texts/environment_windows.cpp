#include <cstdlib>

#include "tests/texts/environment.h"

namespace filesend {

// "NAME=" removes the variable.
void set_environment(const std::string& name, const std::optional<std::string>& value) {
    const std::string assignment = name + "=" + value.value_or("");
    _putenv(assignment.c_str());
}

}  // namespace filesend
