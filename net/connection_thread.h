#pragma once
// The thread that serves one accepted client: it runs the request handler
// turn after turn until the connection ends, closes its socket, and tells its
// owner that it has finished.

#include <functional>
#include <memory>
#include <string>

#include "core/connection.h"
#include "net/connection_observer.h"
#include "net/native_thread.h"
#include "net/server_connection.h"
#include "socket/socket.h"

namespace filesend {

// What every connection thread of one server start calls.
struct ConnectionCallbacks {
    std::function<void(ConnectionId, Connection&)> request_handler;
    ConnectionObserver* observer = nullptr;  // none when null
    // Lent to the connections for their runs; none: one request at a time.
    std::shared_ptr<RunBufferPool> run_buffers;
};

class ConnectionThread {
public:
    // The thread's last act, on the thread itself; the owner may join it from
    // then on.
    using Finished = std::function<void(ConnectionId)>;

    ConnectionThread(ConnectionId id, Socket socket, std::string peer_address,
                     std::shared_ptr<const ConnectionCallbacks> callbacks);
    ConnectionThread(const ConnectionThread&) = delete;
    ConnectionThread& operator=(const ConnectionThread&) = delete;

    ConnectionId id() const { return id_; }
    // Throws std::system_error when the thread cannot be made; on_finished is
    // then never called.
    void start(Finished on_finished);
    // Any thread: makes a blocked receive or send of this thread return.
    void wake() const { connection_.wake(); }
    void join() { thread_.join(); }

private:
    void run();
    // One call of the handler; false when the failure ends the thread. The
    // reason is the text of the turn's failure, empty when there was none or
    // the stream ended.
    bool turn(std::string& reason);
    void check_connection();

    const ConnectionId id_;
    ServerConnection connection_;
    const std::string peer_address_;
    const std::shared_ptr<const ConnectionCallbacks> callbacks_;
    Finished on_finished_;
    // Not a std::jthread: with one thread per client the stacks must be
    // small and owned here (see net/native_thread.h), which std::thread
    // cannot do. Last member: joined before anything the thread uses is
    // destroyed.
    NativeThread thread_;
};

}  // namespace filesend
