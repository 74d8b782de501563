/*
 * Fetches the last bytes of a resumed part from the server again and compares them with those on
 * disk, throwing when they differ.
 */
#include "tools/fetch/resume_check.h"

#include <algorithm>
#include <string>
#include <vector>

#include "client/fetch_client.h"
#include "client/fetch_error.h"
#include "tools/fetch/part_file.h"

namespace filesend {

void check_part_against_server(FetchClient& client, const PartFile& part, int depth) {
    const std::int64_t end = part.resumed_length();
    // A part shorter than kResumeCheckBytes is compared whole; an empty one passes without a
    // request.
    const std::int64_t length = std::min(end, kResumeCheckBytes);
    if (length == 0) return;
    const std::int64_t from = end - length;
    std::vector<char> kept(static_cast<std::size_t>(length));
    part.read_at(from, kept);
    bool same = true;
    client.fetch(from, end, depth, [&](std::int64_t offset, std::span<const char> bytes) {
        // offset counts from the file's start: with from = 900, a chunk at 950 is compared from
        // kept[50].
        const auto at = kept.begin() + (offset - from);
        same = same && std::equal(bytes.begin(), bytes.end(), at);
    });
    if (same) return;
    throw FetchError(part.shown_name() + " does not match the file on the server (its last " +
                     std::to_string(length) + " bytes differ), so it is part of another file; " +
                     part.start_over_advice());
}

}  // namespace filesend
