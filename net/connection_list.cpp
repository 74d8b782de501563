#include "net/connection_list.h"

#include <system_error>
#include <utility>

#include "net/connection_thread.h"

namespace filesend {

ConnectionList::ConnectionList() = default;

ConnectionList::~ConnectionList() {
    wait_until_empty();
    join_finished();
}

void ConnectionList::add_and_start(std::unique_ptr<ConnectionThread> thread) {
    ConnectionThread& added = *thread;
    {
        std::lock_guard lock(mutex_);
        live_.push_front(std::move(thread));
        added.list_position = live_.begin();
    }
    try {
        added.start();
    } catch (const std::system_error&) {
        std::unique_ptr<ConnectionThread> unstarted;
        {
            std::lock_guard lock(mutex_);
            unstarted = std::move(*added.list_position);
            live_.erase(added.list_position);
            if (live_.empty()) emptied_.notify_all();
        }
        throw;
    }
}

void ConnectionList::leave(ConnectionThread& thread) {
    std::lock_guard lock(mutex_);
    finished_.push_back(std::move(*thread.list_position));
    live_.erase(thread.list_position);
    // Notified under the lock: a waiter may destroy this list once it sees
    // the list empty, and this thread must be done with it by then.
    if (live_.empty()) emptied_.notify_all();
}

void ConnectionList::wake_all() {
    std::lock_guard lock(mutex_);
    for (const auto& thread : live_) thread->wake();
}

bool ConnectionList::empty() const {
    std::lock_guard lock(mutex_);
    return live_.empty();
}

std::size_t ConnectionList::size() const {
    std::lock_guard lock(mutex_);
    return live_.size();
}

void ConnectionList::wait_until_empty() {
    std::unique_lock lock(mutex_);
    emptied_.wait(lock, [this] { return live_.empty(); });
}

void ConnectionList::join_finished() {
    std::vector<std::unique_ptr<ConnectionThread>> done;
    {
        std::lock_guard lock(mutex_);
        done.swap(finished_);
    }
    done.clear();
}

}  // namespace filesend
