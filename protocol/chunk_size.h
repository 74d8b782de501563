#pragma once
// The largest chunk an offset request gets: min(kMaxChunkSize, size - offset)
// bytes. The sender, the receiver and the tests all count chunks with it.

#include <cstdint>

namespace filesend {

inline constexpr std::int32_t kMaxChunkSize = 32768;

}  // namespace filesend
