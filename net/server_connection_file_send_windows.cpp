// Windows reads each chunk into the connection's buffer and sends it
// (TransmitFile allows only two at once on client editions).

#include "net/server_connection.h"

namespace filesend {

void ServerConnection::write_file_bytes(const ServedFile& file, std::int64_t offset,
                                        std::int32_t length) {
    Connection::write_file_bytes(file, offset, length);
}

}  // namespace filesend
