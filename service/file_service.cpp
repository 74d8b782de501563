#include "service/file_service.h"

#include <algorithm>
#include <utility>

#include "core/errors.h"
#include "net/ipv4_address.h"
#include "net/listen_addresses.h"
#include "protocol/port.h"

namespace filesend {

FileService::FileService(OnEnd on_end, OnChange on_change)
    : on_end_(on_end),
      on_change_(on_change),
      handler_(transfer_, on_end),
      offer_watch_([this] { return next_look(); }, [this] { look_after_offer(); }) {
    server_.set_request_handler(
        [this](ConnectionId id, Connection& connection) { serve_requests(id, connection); });
    server_.set_connection_observer(this);
}

ProtocolHandler::Answered FileService::answer(Connection& connection) {
    try {
        return handler_.serve_requests(connection);
    } catch (const FileChanged&) {
        // The transfer gave the old version up; what follows is the watch's.
        offer_watch_.wake();
        throw;
    }
}

void FileService::serve_requests(ConnectionId id, Connection& connection) {
    const ProtocolHandler::Answered answered = answer(connection);
    if (answered.request == Request::end) {
        if (answered.ended_offer) {
            tell(OfferEvent::ended);
        } else {
            offer_watch_.wake();  // it waits for the others now
        }
    }
    if (observer_ == nullptr) return;
    for (std::int32_t line = 0; line < answered.lines; ++line) {
        observer_->answered(id, answered.request);
    }
    if (answered.request == Request::chunk) {
        observer_->chunks_sent(id, answered.bytes, answered.reached);
    }
}

void FileService::set_offer_listener(std::function<void(OfferEvent)> listener) {
    offer_listener_ = std::move(listener);
}

void FileService::set_timings(OfferClock::duration silence, OfferClock::duration settle) {
    transfer_.set_silence_limit(silence);
    settle_time_ = settle;
}

void FileService::tell(OfferEvent event) const {
    if (offer_listener_) offer_listener_(event);
}

OfferClock::time_point FileService::next_look() const {
    OfferClock::time_point due = OfferClock::time_point::max();
    if (const auto end_due = transfer_.waiting_end_due()) due = std::min(due, *end_due);
    if (settling_) due = std::min(due, settling_->due);
    return due;
}

void FileService::look_after_offer() {
    const OfferClock::time_point now = OfferClock::now();
    if (transfer_.settle_waiting_end(now, on_end_)) tell(OfferEvent::ended_on_silence);
    offer_new_version(now);
}

// A file that is still being written would only be given up again: it is
// offered once it has stayed as it is (size and times) for the settle time.
void FileService::offer_new_version(OfferClock::time_point now) {
    const std::optional<Transfer::ChangedFile> changed = transfer_.changed_file();
    if (settling_ && (!changed || settling_->arming != changed->arming)) settling_.reset();
    if (!changed) return;
    if (!settling_) {
        tell(OfferEvent::file_changed);
        if (on_change_ == OnChange::give_up) {
            // Told once; the user's next Send offers the new version.
            settling_ = Settling{changed->arming, nullptr, OfferClock::time_point::max()};
            return;
        }
        settling_ = Settling{changed->arming, nullptr, now};
    }
    if (on_change_ == OnChange::give_up || now < settling_->due) return;
    settling_->due = now + settle_time_;
    try {
        if (!settling_->candidate || settling_->candidate->changed_since_opened()) {
            settling_->candidate = std::make_unique<ServedFile>(changed->path);
            return;
        }
        // Let go before the arm opens and locks it again.
        settling_->candidate.reset();
        if (transfer_.arm(changed->path, changed->name_path)) {
            settling_.reset();
            tell(OfferEvent::new_version_offered);
        }
    } catch (const Error&) {
        // Gone or held for now: tried again when due.
        settling_->candidate.reset();
    }
}

void FileService::set_receiver_observer(ReceiverObserver* observer) { observer_ = observer; }

void FileService::connected(ConnectionId id, const std::string& peer_address) noexcept {
    receivers_.fetch_add(1);
    if (observer_ != nullptr) observer_->connected(id, peer_address);
}
void FileService::ended(ConnectionId id, std::uint64_t bytes_sent,
                        const std::string& reason) noexcept {
    receivers_.fetch_sub(1);
    // The receiver has let the offer go: an END that waited for it may end it.
    if (transfer_.settle_waiting_end(OfferClock::now(), on_end_)) tell(OfferEvent::ended);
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

void check_listen_address(const std::string& address) { listen_address_from_text(address); }

std::vector<std::string> FileService::connect_addresses() const {
    if (!server_.active()) return {};
    const std::uint32_t bound = server_.bound_address();
    if (bound == kEveryInterface) return listen_addresses();
    return {dotted_text(bound)};
}

}  // namespace filesend
