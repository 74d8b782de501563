#include "net/connection_list.h"

#include <system_error>
#include <utility>

namespace filesend {

ConnectionList::ConnectionList() = default;

ConnectionList::~ConnectionList() {
    wait_until_empty();
    join_finished();
}

ConnectionId ConnectionList::new_id() { return ++last_id_; }

void ConnectionList::add_and_start(std::unique_ptr<ConnectionThread> thread) {
    const std::shared_ptr<ConnectionThread> added(std::move(thread));
    const ConnectionId id = added->id();
    {
        std::lock_guard lock(mutex_);
        live_.emplace(id, added);
    }
    try {
        added->start([this](ConnectionId finished_id) { finished(finished_id); });
    } catch (const std::system_error&) {
        std::lock_guard lock(mutex_);
        live_.erase(id);
        if (live_.empty()) emptied_.notify_all();
        throw;
    }
}

void ConnectionList::finished(ConnectionId id) {
    std::lock_guard lock(mutex_);
    auto entry = live_.extract(id);
    finished_.push_back(std::move(entry.mapped()));
    // Notified under the lock: a waiter may destroy this list once it sees
    // the list empty, and this thread must be done with it by then.
    if (live_.empty()) emptied_.notify_all();
}

void ConnectionList::wake_all() {
    std::vector<std::shared_ptr<ConnectionThread>> live;
    {
        std::lock_guard lock(mutex_);
        live.reserve(live_.size());
        for (const auto& entry : live_) live.push_back(entry.second);
    }
    for (const auto& thread : live) thread->wake();
}

std::size_t ConnectionList::size() const {
    std::lock_guard lock(mutex_);
    return live_.size();
}

bool ConnectionList::wait_until_empty_for(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return emptied_.wait_for(lock, limit, [this] { return live_.empty(); });
}

void ConnectionList::wait_until_empty() {
    std::unique_lock lock(mutex_);
    emptied_.wait(lock, [this] { return live_.empty(); });
}

void ConnectionList::join_finished() {
    std::vector<std::shared_ptr<ConnectionThread>> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(finished_);
    }
    // All are joined before the first is freed with `done`: the joins are
    // cheap, the unmapping of the stacks is not (see net/thread_stack.h).
    for (const auto& thread : done) thread->join();
}

}  // namespace filesend
