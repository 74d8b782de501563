#pragma once
// Paths to and from UTF-8 text, the one encoding of every text here: a
// path's own string() is the ANSI code page on Windows, which cannot hold
// every name.

#include <filesystem>
#include <string>
#include <string_view>

namespace filesend {

inline std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_from_path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace filesend
