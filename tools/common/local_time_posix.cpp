/*
 * Converts through localtime_r, which fills the caller's own struct instead of a shared one.
 */
#include "tools/common/local_time.h"

namespace filesend {

std::tm local_time(std::time_t seconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace filesend
