#pragma once
// Hands what the file service says of its receivers to the display, and
// tells --once of each receiver that ended.

#include <functional>
#include <string>

#include "service/file_service.h"
#include "tools/serve/console_display.h"

namespace filesend {

class ReceiverLog final : public ReceiverObserver {
public:
    // `on_end` (may be empty) is called on the receiver's thread once one
    // has ended, after its line; it must be quick.
    ReceiverLog(ConsoleDisplay& display, std::function<void()> on_end)
        : display_(display), on_end_(std::move(on_end)) {}

    void connected(ConnectionId id, const std::string& peer_address) noexcept override {
        display_.receiver_connected(id, peer_address);
    }
    void answered(ConnectionId id, Request request) noexcept override {
        display_.receiver_answered(id, request);
    }
    void chunks_sent(ConnectionId id, std::int64_t bytes, std::int64_t reached) noexcept override {
        display_.receiver_sent(id, bytes, reached);
    }
    void ended(ConnectionId id, std::uint64_t bytes_sent,
               const std::string& reason) noexcept override {
        display_.receiver_ended(id, bytes_sent, reason);
        if (on_end_) on_end_();
    }

    void refused(std::uint64_t refused) noexcept override { display_.receivers_refused(refused); }

private:
    ConsoleDisplay& display_;
    std::function<void()> on_end_;
};

}  // namespace filesend
