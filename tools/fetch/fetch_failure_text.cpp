#include "tools/fetch/fetch_failure_text.h"

namespace filesend {

std::string fetch_failure_text(const ReceiveFailure& failure) { return failure.what(); }

}  // namespace filesend
