#pragma once
// The connection threads of a server: those that run, and those that have
// finished and wait to be joined. A thread knows nothing of this list; it
// reports its end through the callback it is started with.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "net/connection_thread.h"

namespace filesend {

class ConnectionList {
public:
    ConnectionList();
    // Waits for every live thread to finish, then joins them all.
    ~ConnectionList();
    ConnectionList(const ConnectionList&) = delete;
    ConnectionList& operator=(const ConnectionList&) = delete;

    // A number no other connection of this list had.
    ConnectionId new_id();
    // Adds the thread to the live ones, then starts it. When it cannot start,
    // it is removed again and destroyed, which closes its socket.
    void add_and_start(std::unique_ptr<ConnectionThread> thread);

    // Wakes every live thread's blocked receive or send. The list's lock is
    // not held while waking, so threads finish during the wake.
    void wake_all();
    std::size_t size() const;
    // Waits until no thread is live, or at most `limit`; true when none is.
    bool wait_until_empty_for(std::chrono::milliseconds limit);
    // Joins and frees the threads that have finished. No lock is held while
    // joining.
    void join_finished();

private:
    void finished(ConnectionId id);
    void wait_until_empty();

    mutable std::mutex mutex_;
    std::condition_variable emptied_;
    // Shared so that a wake can go on outside the lock while a thread it is
    // waking finishes and is joined.
    std::unordered_map<ConnectionId, std::shared_ptr<ConnectionThread>> live_;
    std::vector<std::shared_ptr<ConnectionThread>> finished_;
    std::atomic<ConnectionId> last_id_{0};
};

}  // namespace filesend
