// Chunks go from the served file to the socket in one call (sendfile), with
// no copy through the connection's buffer.

#include <cerrno>

#include "core/errors.h"
#include "net/server_connection.h"
#include "net/socket_error.h"

namespace filesend {
namespace {

// A file send fails on either side; these failures are the file's, so the
// chunk ends the connection as a failed read does.
bool file_side_failure(int errno_value) {
    return errno_value == EIO || errno_value == EINVAL || errno_value == EOVERFLOW ||
           errno_value == ESPIPE || errno_value == ENXIO;
}

}  // namespace

void ServerConnection::write_file_bytes(const ServedFile& file, std::int64_t offset,
                                        std::int32_t length) {
    if (closed_) fail_closed();
    // Nothing is held back for the next chunk: the kernel cuts the file's
    // pages into full segments itself, and holding a batch back (TCP_CORK)
    // cost the sender more CPU than it saved. The send pushes out a reply
    // held back before it as well.
    const auto wanted = static_cast<std::size_t>(length);
    const ServedFile::SendResult result = file.send_to_socket(socket_.fd(), offset, wanted);
    if (result.error != 0) fail_file_send(result.error);
    if (result.sent != wanted) throw NoDataToRead("No data to read.");
    reply_held_back_ = false;
    bytes_sent_ += wanted;
}

void ServerConnection::fail_file_send(int errno_value) {
    if (file_side_failure(errno_value)) throw NoDataToRead("No data to read.");
    const SocketError error = socket_error(errno_value);
    if (connection_broken(error) || stream_shut_down(error)) close_socket();
    throw error;
}

}  // namespace filesend
