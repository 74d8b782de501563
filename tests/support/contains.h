#pragma once
// Whether a program's output or a message holds a piece of text.

#include <string_view>

namespace filesend::test_support {

inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace filesend::test_support
