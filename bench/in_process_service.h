#pragma once
// The real file service in this process, serving one file on a loopback port
// the system chose.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "service/file_service.h"

namespace filesend::bench {

class InProcessService {
public:
    // Arms the file and starts listening; throws when either fails.
    explicit InProcessService(const std::filesystem::path& file);

    std::uint16_t port() const { return service_.port(); }
    std::size_t connection_count() const { return service_.receiver_count(); }
    // How often what a front end shows has changed: once per answered request.
    std::uint64_t display_changes() const { return service_.display_state().change_count; }
    FileService& service() { return service_; }

private:
    FileService service_;
};

}  // namespace filesend::bench
