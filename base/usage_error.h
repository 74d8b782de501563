#pragma once
// The exit code of every program (the terminal programs and the window)
// whose command line cannot be used.

namespace filesend {

inline constexpr int kUsageError = 2;

}  // namespace filesend
