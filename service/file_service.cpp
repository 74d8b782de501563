#include "service/file_service.h"

#include <utility>

#include "core/errors.h"
#include "core/port.h"
#include "net/ipv4_address.h"
#include "net/listen_addresses.h"

namespace filesend {

FileService::FileService(OnEnd on_end) : handler_(transfer_, on_end) {
    server_.set_request_handler([this](ConnectionId id, Connection& connection) {
        const ProtocolHandler::Answered answered = handler_.serve_requests(connection);
        if (observer_ == nullptr) return;
        for (std::int32_t line = 0; line < answered.lines; ++line) {
            observer_->answered(id, answered.request);
        }
    });
    server_.set_connection_observer(this);
}

void FileService::set_receiver_observer(ReceiverObserver* observer) { observer_ = observer; }

void FileService::connected(ConnectionId id, const std::string& peer_address) noexcept {
    receivers_.fetch_add(1);
    if (observer_ != nullptr) observer_->connected(id, peer_address);
}
void FileService::ended(ConnectionId id, std::uint64_t bytes_sent,
                        const std::string& reason) noexcept {
    receivers_.fetch_sub(1);
    if (observer_ != nullptr) observer_->ended(id, bytes_sent, reason);
}

void FileService::refused(std::uint64_t refused) noexcept {
    if (observer_ != nullptr) observer_->refused(refused);
}

void FileService::set_change_listener(Transfer::ChangeListener listener) {
    transfer_.set_change_listener(std::move(listener));
}

bool FileService::arm(const std::string& path) { return transfer_.arm(path); }

bool FileService::arm(const std::string& path, std::string name_path) {
    return transfer_.arm(path, std::move(name_path));
}

void FileService::cancel() { transfer_.cancel(); }

void FileService::start(std::int32_t port, const std::string& address) {
    // The port only matters to a start: a running service ignores it.
    if (server_.active()) return;
    start_on(address, checked_port(port));
}

void FileService::start_on_any_port(const std::string& address) {
    if (!server_.active()) start_on(address, 0);
}

void FileService::start_on(const std::string& address, std::uint16_t port) {
    server_.start(address.empty() ? kEveryInterface : listen_address_from_text(address), port);
}

void FileService::stop() { server_.stop(); }

std::vector<std::string> FileService::connect_addresses() const {
    if (!server_.active()) return {};
    const std::uint32_t bound = server_.bound_address();
    if (bound == kEveryInterface) return listen_addresses();
    return {dotted_text(bound)};
}

}  // namespace filesend
