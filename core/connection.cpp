/*
 * Fills the send buffer from the file before writing anything, so a short read throws with nothing
 * sent.
 */
#include "core/connection.h"

#include "core/errors.h"

namespace filesend {

void Connection::write_file_bytes(const ServedFile& file, std::int64_t offset,
                                  std::int32_t length) {
    // The length must lie within 0 and the buffer's size, as first() requires.
    const std::span<char> chunk = send_buffer().first(static_cast<std::size_t>(length));
    if (file.read_at(offset, chunk) != chunk.size()) throw NoDataToRead("No data to read.");
    write_bytes(chunk);
}

}  // namespace filesend
