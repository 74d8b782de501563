#include "service/file_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <utility>

#include "core/errors.h"
#include "core/port.h"

namespace filesend {

namespace {

// The receiver whose connection thread this is: each connection's requests
// and its observer calls run on its own thread, connected() first.
thread_local ConnectionId this_threads_receiver = 0;

}  // namespace

FileService::FileService(OnEnd on_end) : handler_(transfer_, on_end) {
    server_.set_request_handler([this](Connection& connection) {
        const Request request = handler_.serve_request(connection);
        if (observer_ != nullptr) observer_->answered(this_threads_receiver, request);
    });
    server_.set_connection_observer(this);
}

void FileService::set_receiver_observer(ReceiverObserver* observer) { observer_ = observer; }

void FileService::connected(ConnectionId id, const std::string& peer_address) noexcept {
    this_threads_receiver = id;
    receivers_.fetch_add(1);
    if (observer_ != nullptr) observer_->connected(id, peer_address);
}

void FileService::ended(ConnectionId id, std::uint64_t bytes_sent,
                        const std::string& reason) noexcept {
    receivers_.fetch_sub(1);
    if (observer_ != nullptr) observer_->ended(id, bytes_sent, reason);
}

void FileService::set_change_listener(Transfer::ChangeListener listener) {
    transfer_.set_change_listener(std::move(listener));
}

bool FileService::arm(const std::string& path) { return transfer_.arm(path); }

void FileService::cancel() { transfer_.cancel(); }

void FileService::set_file_name_text(std::string text) {
    transfer_.set_file_name_text(std::move(text));
}

void FileService::set_listen_address(const std::string& address) {
    in_addr parsed{};
    if (address.empty()) {
        parsed.s_addr = htonl(INADDR_ANY);
    } else if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        throw NotAnAddress("'" + address + "' is not an IPv4 address");
    }
    server_.set_listen_address(parsed.s_addr);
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
