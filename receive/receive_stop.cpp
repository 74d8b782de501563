/*
 * Under one mutex, a request and a watch each look for the other, so the socket is shut down
 * whichever comes first.
 */
#include "receive/receive_stop.h"

#include "socket/socket.h"

namespace filesend {

void ReceiveStop::request() {
    const std::lock_guard lock(mutex_);
    requested_.store(true);
    if (socket_ != kNoSocket) Socket::shutdown_both(socket_);
}

ReceiveStop::Watch::Watch(ReceiveStop& stop, std::intptr_t socket_handle) : stop_(stop) {
    const std::lock_guard lock(stop_.mutex_);
    previous_ = stop_.socket_;
    stop_.socket_ = socket_handle;
    if (stop_.requested_.load()) Socket::shutdown_both(socket_handle);
}

ReceiveStop::Watch::~Watch() {
    const std::lock_guard lock(stop_.mutex_);
    // Puts back the outer watch's socket, so nested watches must end in reverse order.
    stop_.socket_ = previous_;
}

}  // namespace filesend
