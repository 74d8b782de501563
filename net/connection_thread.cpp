/*
 * Serves one client on a thread of its own. run() calls turn() once per handler call and
 * check_connection() after it, until the connection is no longer connected or turn() returns
 * false. The failure text of the last turn travels through run() to the observer.
 */
#include "net/connection_thread.h"

#include <exception>
#include <utility>

#include "core/errors.h"
#include "socket/socket_error.h"

namespace filesend {

// connection_ is declared before callbacks_, so it reads run_buffers while the callbacks parameter
// still holds its pointer; the other order would read a moved-from one.
ConnectionThread::ConnectionThread(ConnectionId id, Socket socket, std::string peer_address,
                                   std::shared_ptr<const ConnectionCallbacks> callbacks)
    : id_(id),
      connection_(std::move(socket), callbacks->run_buffers),
      peer_address_(std::move(peer_address)),
      callbacks_(std::move(callbacks)) {}

void ConnectionThread::start(Finished on_finished) {
    on_finished_ = std::move(on_finished);
    thread_.start([this] { run(); }, NativeThread::kConnectionStackSize);
}

void ConnectionThread::run() {
    ConnectionObserver* observer = callbacks_->observer;
    if (observer != nullptr) observer->connected(id_, peer_address_);
    std::string reason;
    while (connection_.connected()) {
        if (!turn(reason)) break;
        check_connection();
    }
    connection_.release();
    connection_.let_offer_go();
    if (observer != nullptr) observer->ended(id_, connection_.bytes_sent(), reason);
    on_finished_(id_);
}

bool ConnectionThread::turn(std::string& reason) {
    // Without this, a failure that an earlier turn survived would be told as the reason of a
    // later, clean end.
    reason.clear();
    try {
        callbacks_->request_handler(id_, connection_);
    } catch (const SocketError& error) {
        reason = error.what();
        if (connection_broken(error)) connection_.close_socket();
    } catch (const ConnectionClosed&) {
        // The check below ends the thread: the stream's end is no failure.
    } catch (const std::exception& error) {
        // Any other failure of a request ends its connection without a word.
        reason = error.what();
        return false;
    }
    return true;
}

void ConnectionThread::check_connection() {
    if (connection_.end_of_stream_seen()) connection_.close_socket();
}

}  // namespace filesend
