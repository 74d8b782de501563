/*
 * Converts through localtime_s, whose Windows form takes the result pointer first.
 */
#include "tools/common/local_time.h"

namespace filesend {

std::tm local_time(std::time_t seconds) {
    std::tm local{};
    localtime_s(&local, &seconds);
    return local;
}

}  // namespace filesend
