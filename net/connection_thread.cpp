#include "net/connection_thread.h"

#include <exception>
#include <utility>

#include "core/errors.h"
#include "net/connection_list.h"
#include "net/socket_error.h"

namespace filesend {

ConnectionThread::ConnectionThread(Socket socket, std::shared_ptr<const RequestHandler> request_handler,
                             ConnectionList& list)
    : connection_(std::move(socket)), request_handler_(std::move(request_handler)), list_(list) {}

void ConnectionThread::start() {
    thread_.start([this] { run(); }, NativeThread::kConnectionStackSize);
}

void ConnectionThread::run() {
    while (connection_.connected()) {
        if (!turn()) break;
        check_connection();
    }
    list_.leave(*this);
    // Only now may the descriptor go: a stop no longer sees this thread.
    connection_.release();
}

bool ConnectionThread::turn() {
    try {
        (*request_handler_)(connection_);
    } catch (const SocketError& error) {
        if (error.number() == kWsaConnectionAborted || error.number() == kWsaConnectionReset) {
            connection_.close_socket();
        }
    } catch (const SocketClosed&) {
        // The check below ends the thread.
    } catch (const ConnectionClosed&) {
        // The check below ends the thread.
    } catch (const std::exception&) {
        // Any other failure of a request ends its connection without a word.
        return false;
    }
    return true;
}

void ConnectionThread::check_connection() {
    if (connection_.end_of_stream_seen()) connection_.close_socket();
}

}  // namespace filesend
