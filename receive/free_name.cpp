#include "receive/free_name.h"

namespace filesend {
namespace {

// Past this many names of the same stem, something else is wrong.
constexpr int kMaxNumber = 9999;

}  // namespace

std::string numbered_name(const std::string& name, int n) {
    const std::size_t dot = name.rfind('.');
    const std::size_t split = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, split) + " (" + std::to_string(n) + ")" + name.substr(split);
}

std::optional<std::string> next_free_name(const std::string& name,
                                          const std::function<bool(const std::string&)>& taken) {
    for (int n = 1; n <= kMaxNumber; ++n) {
        std::string candidate = numbered_name(name, n);
        if (!taken(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace filesend
