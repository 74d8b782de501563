#include "net/peer_thread.h"

#include <exception>
#include <utility>

#include "core/errors.h"
#include "net/connection_list.h"
#include "net/socket_error.h"

namespace filesend {

TIdPeerThread::TIdPeerThread(Socket socket, std::shared_ptr<const ExecuteEvent> on_execute,
                             ConnectionList& list)
    : connection_(std::move(socket)), on_execute_(std::move(on_execute)), list_(list) {}

void TIdPeerThread::start() {
    thread_.start([this] { run(); }, NativeThread::kConnectionStackSize);
}

void TIdPeerThread::run() {
    while (connection_.connected()) {
        if (!turn()) break;
        check_connection();
    }
    list_.leave(*this);
    // Only now may the descriptor go: a stop no longer sees this thread.
    connection_.release();
}

bool TIdPeerThread::turn() {
    try {
        (*on_execute_)(connection_);
    } catch (const EIdSocketError& error) {
        if (error.number() == kWsaConnectionAborted || error.number() == kWsaConnectionReset) {
            connection_.close_socket();
        }
    } catch (const EIdClosedSocket&) {
        // The check below ends the thread.
    } catch (const EIdConnClosedGracefully&) {
        // The check below ends the thread.
    } catch (const std::exception&) {
        // Any other failure of a request ends its connection without a word.
        return false;
    }
    return true;
}

void TIdPeerThread::check_connection() {
    if (connection_.end_of_stream_seen()) connection_.close_socket();
}

}  // namespace filesend
