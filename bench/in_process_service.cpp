#include "bench/in_process_service.h"

#include <stdexcept>

namespace filesend::bench {

InProcessService::InProcessService(const std::filesystem::path& file)
    : transfer_(display_),
      window_(file.string(), transfer_),
      handler_(transfer_, display_, window_) {
    if (!transfer_.arm(file.string())) {
        throw std::runtime_error("cannot arm " + file.string());
    }
    server_.set_request_handler([this](Connection& connection) { handler_.execute(connection); });
    server_.set_default_port(0);
    server_.set_active(true);
}

}  // namespace filesend::bench
