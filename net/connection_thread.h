#pragma once
// The thread that serves one accepted client: it runs the execute handler
// turn after turn until the connection ends, then leaves the connection list
// and releases its socket.

#include <functional>
#include <list>
#include <memory>

#include "core/connection.h"
#include "net/native_thread.h"
#include "net/server_connection.h"
#include "net/socket.h"

namespace filesend {

class ConnectionList;

class ConnectionThread {
public:
    using RequestHandler = std::function<void(Connection&)>;

    ConnectionThread(Socket socket, std::shared_ptr<const RequestHandler> request_handler,
                  ConnectionList& list);
    ConnectionThread(const ConnectionThread&) = delete;
    ConnectionThread& operator=(const ConnectionThread&) = delete;

    // Throws std::system_error when the thread cannot be made.
    void start();
    // Any thread, under the connection list's lock.
    void wake() const { connection_.wake(); }

    // The list's bookkeeping: where this thread sits in the live list.
    std::list<std::unique_ptr<ConnectionThread>>::iterator list_position;

private:
    void run();
    // One call of the handler; false when the failure ends the thread.
    bool turn();
    void check_connection();

    ServerConnection connection_;
    std::shared_ptr<const RequestHandler> request_handler_;
    ConnectionList& list_;
    // Last member: joined before anything the thread uses is destroyed.
    NativeThread thread_;
};

}  // namespace filesend
