#include "service/file_service.h"

#include <utility>

#include "core/port.h"

namespace filesend {

FileService::FileService(OnEnd on_end) : handler_(transfer_, on_end) {
    server_.set_request_handler(
        [this](Connection& connection) { handler_.serve_request(connection); });
}

void FileService::set_change_listener(Transfer::ChangeListener listener) {
    transfer_.set_change_listener(std::move(listener));
}

bool FileService::arm(const std::string& path) { return transfer_.arm(path); }

void FileService::cancel() { transfer_.cancel(); }

void FileService::set_file_name_text(std::string text) {
    transfer_.set_file_name_text(std::move(text));
}

void FileService::start(std::int32_t port) {
    // The port only matters to a start: a running service ignores it.
    if (server_.active()) return;
    start_on(checked_port(port));
}

void FileService::start_on_any_port() {
    if (!server_.active()) start_on(0);
}

void FileService::start_on(std::uint16_t port) {
    server_.set_default_port(port);
    server_.set_active(true);
}

void FileService::stop() { server_.set_active(false); }

}  // namespace filesend
