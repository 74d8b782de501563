/*
 * Asks the sender again, on a second connection, for the chunk at which the transfer broke off.
 * The answer depends mostly on which exception ends the probe; a chunk that does arrive is thrown
 * away, since only its arrival counts.
 */
#include "receive/sender_probe.h"

#include <algorithm>

#include "client/fetch_client.h"
#include "client/fetch_error.h"
#include "receive/receive_stop.h"

namespace filesend {

bool sender_lost_file(const SenderAddress& sender, const FileHeader& header, std::int64_t offset,
                      ReceiveStop& stop) {
    try {
        FetchClient probe(sender.host, sender.port, sender.timeout,
                          [&stop] { return stop.requested(); });
        // Declared after probe so that it is destroyed first: a watch must not outlive its socket.
        const ReceiveStop::Watch stop_watch(stop, probe.socket_handle());
        probe.set_receive_timeout(sender.timeout);
        const FileHeader again = probe.begin();
        if (again.size != header.size || again.name != header.name) return false;
        const std::int64_t to = std::min(offset + FetchClient::kChunkSize, header.size);
        probe.fetch(offset, to, 1, [](std::int64_t, std::span<const char>) {});
        return false;
    } catch (const FetchNothingOffered&) {
        return true;
    } catch (const FetchConnectionEnded& ended) {
        // An end at another offset, or after some bytes, does not show that the file is lost.
        return ended.offset() == offset && ended.bytes_arrived() == 0;
    } catch (const FetchError&) {
        // Unreachable, silent or another file: nothing is learnt, and the
        // usual advice to resume stands.
        return false;
    }
}

}  // namespace filesend
