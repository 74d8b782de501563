#pragma once
// The TCP port a sender listens on and a receiver connects to unless told.

#include <array>
#include <cstdint>
#include <string_view>

namespace filesend {

inline constexpr std::int32_t kDefaultPort = 9925;

namespace detail {

// The decimal digits of a port (1..65535), NUL-terminated.
constexpr std::array<char, 6> port_digits(std::int32_t port) {
    std::array<char, 6> digits{};
    std::size_t count = 0;
    for (std::int32_t rest = port; rest > 0; rest /= 10) ++count;
    for (std::size_t i = count; i > 0; --i, port /= 10) {
        digits[i - 1] = static_cast<char>('0' + port % 10);
    }
    return digits;
}

inline constexpr std::array<char, 6> kDefaultPortDigits = port_digits(kDefaultPort);

}  // namespace detail

// kDefaultPort as the text a port box shows.
inline constexpr std::string_view kDefaultPortText{detail::kDefaultPortDigits.data()};

}  // namespace filesend
