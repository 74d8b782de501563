#pragma once
// The live connection threads of a server, and those that have left and
// still wait to be joined.

#include <condition_variable>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace filesend {

class ConnectionThread;

class ConnectionList {
public:
    ConnectionList();
    // Waits for every live thread to leave, then joins them all.
    ~ConnectionList();
    ConnectionList(const ConnectionList&) = delete;
    ConnectionList& operator=(const ConnectionList&) = delete;

    // Adds the thread to the list, then starts it. When it cannot start, it
    // is removed again and destroyed, which closes its socket.
    void add_and_start(std::unique_ptr<ConnectionThread> thread);
    // Called by a thread as its last use of the list.
    void leave(ConnectionThread& thread);

    // Wakes every live thread's blocked receive or send.
    void wake_all();
    bool empty() const;
    std::size_t size() const;
    // Waits without limit until no thread is live.
    void wait_until_empty();
    // Joins and frees the threads that have left. No lock is held while
    // joining.
    void join_finished();

private:
    mutable std::mutex mutex_;
    std::condition_variable emptied_;
    std::list<std::unique_ptr<ConnectionThread>> live_;
    std::vector<std::unique_ptr<ConnectionThread>> finished_;
};

}  // namespace filesend
