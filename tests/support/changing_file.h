#pragma once
// For tests that run the real service: a receiver observer that answers
// chunks a little late and, once a given number of chunks has been
// answered, rewrites a stretch of the served file in place, keeping its
// size, as a program editing the file on the sender would. The stretch lies
// early in the file, where a receiver has its bytes already, and outside the
// samples a continued part is checked at.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include "service/file_service.h"

namespace filesend::test_support {

class ChangingFile final : public ReceiverObserver {
public:
    static constexpr std::int64_t kFrom = 256 * 1024;
    static constexpr std::int64_t kLength = 64 * 1024;

    ChangingFile(std::string path, int after) : path_(std::move(path)), after_(after) {}

    void answered(ConnectionId, Request request) noexcept override {
        if (request != Request::chunk) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        if (++answered_ != after_) return;
        std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(kFrom);
        const std::string other(static_cast<std::size_t>(kLength), 'N');
        file.write(other.data(), static_cast<std::streamsize>(other.size()));
        file.close();
        changed_ = !file.fail();
    }
    void connected(ConnectionId, const std::string&) noexcept override {}
    void ended(ConnectionId, std::uint64_t, const std::string&) noexcept override {}

    // Whether the file was rewritten.
    bool changed() const { return changed_; }

private:
    std::string path_;
    int after_;
    std::atomic<int> answered_{0};
    std::atomic<bool> changed_{false};
};

}  // namespace filesend::test_support
