#include <sys/resource.h>

#include "service/descriptor_limit.h"

namespace filesend {

void raise_descriptor_limit() noexcept {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    // A failure leaves the limit as it was: the service still runs, and the
    // receivers past the limit wait for a free descriptor.
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace filesend
