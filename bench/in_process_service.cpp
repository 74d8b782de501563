/*
 * Arms the file before the service starts listening, so no receiver can connect to an unarmed
 * service.
 */
#include "bench/in_process_service.h"

#include <stdexcept>

namespace filesend::bench {

InProcessService::InProcessService(const std::filesystem::path& file) {
    if (!service_.arm(file.string())) throw std::runtime_error("cannot arm " + file.string());
    service_.start_on_any_port();
}

}  // namespace filesend::bench
