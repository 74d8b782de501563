#pragma once
// Stopping one receive early from another thread (a window's Cancel, a
// terminal program's stop signal): the request shuts the connection being
// used down, which wakes a receive blocked on it at once, and every step
// that fails after it is said to be stopped.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace filesend {

class ReceiveStop {
public:
    // From any thread.
    void request();
    bool requested() const { return requested_.load(); }

    // While it lives, a request shuts the socket down; one made just before
    // is applied at once. The socket must outlive the watch.
    class Watch {
    public:
        Watch(ReceiveStop& stop, std::intptr_t socket_handle);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        ReceiveStop& stop_;
        std::intptr_t previous_;
    };

private:
    static constexpr std::intptr_t kNoSocket = -1;

    std::atomic<bool> requested_{false};
    std::mutex mutex_;  // keeps a shutdown off a socket being given up
    std::intptr_t socket_ = kNoSocket;
};

}  // namespace filesend
