/*
 * Checks that a part agrees with the sender's file by fetching samples of it again. The ranges
 * follow from the part's resumed length alone; each is read from the part, fetched, and compared
 * piece by piece as the bytes arrive. The first range that differs ends the check with a
 * ReceiveFailure that names it.
 */
#include "receive/resume_check.h"

#include <algorithm>
#include <string>
#include <vector>

#include "client/fetch_client.h"
#include "client/fetch_error.h"
#include "receive/part_file.h"
#include "receive/receive_events.h"

namespace filesend {
namespace {

// Ranges listed one by one up to this count; beyond it the middle is summed up.
constexpr std::size_t kRangesListed = 8;

// The end is exclusive, so 0 to 65536 reads as "0-65535"; the range must not be empty.
std::string range_text(const ByteRange& range) {
    return std::to_string(range.from) + "-" + std::to_string(range.to - 1);
}

bool range_matches(FetchClient& client, const PartFile& part, const ByteRange& range,
                   std::optional<int> depth) {
    std::vector<char> kept(static_cast<std::size_t>(range.to - range.from));
    part.read_at(range.from, kept);
    bool same = true;
    client.fetch(range.from, range.to, depth,
                 [&](std::int64_t offset, std::span<const char> bytes) {
                     // Offsets count from the start of the file, while kept begins at range.from:
                     // in a range from 934464, a piece at 934500 is compared from index 36.
                     const auto at = kept.begin() + (offset - range.from);
                     // After a difference the rest of the range is still taken in, but no longer
                     // compared.
                     same = same && std::equal(bytes.begin(), bytes.end(), at);
                 });
    return same;
}

}  // namespace

std::vector<ByteRange> resume_check_ranges(std::int64_t length, std::int64_t share_divisor) {
    if (length <= 0) return {};
    if (length <= 2 * kResumeCheckBytes) return {{0, length}};
    // At least two, so both ends are covered and samples - 1 below is never zero. With a divisor
    // of 50, a 10 MiB part gives 10485760 / 50 / 65536 = 3 samples, starting at 0, 5210112 and
    // 10420224.
    const std::int64_t samples =
        std::max<std::int64_t>(2, length / share_divisor / kResumeCheckBytes);
    const std::int64_t last_start = length - kResumeCheckBytes;
    std::vector<ByteRange> ranges;
    for (std::int64_t i = 0; i < samples; ++i) {
        // Spread evenly from the first byte to the last sample's start; the
        // product stays far inside 64 bits for any file length.
        const std::int64_t from = static_cast<std::int64_t>(static_cast<long double>(last_start) *
                                                            static_cast<long double>(i) /
                                                            static_cast<long double>(samples - 1));
        const std::int64_t to = from + kResumeCheckBytes;
        // With a divisor of 1, 196608 bytes give three samples that touch at 65536 and 131072;
        // they become one range, which saves round trips.
        if (!ranges.empty() && from <= ranges.back().to) {
            ranges.back().to = std::max(ranges.back().to, to);
        } else {
            ranges.push_back({from, to});
        }
    }
    return ranges;
}

std::string ranges_text(const std::vector<ByteRange>& ranges) {
    std::string text = "bytes ";
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        // Of ten ranges, the first four and the last two are listed, and "and 4 more ranges
        // between" stands for the rest.
        const bool listed =
            ranges.size() <= kRangesListed || i < kRangesListed / 2 || i + 2 >= ranges.size();
        if (!listed) {
            if (i == kRangesListed / 2) {
                text += "and " + std::to_string(ranges.size() - kRangesListed / 2 - 2) +
                        " more ranges between, ";
            }
            continue;
        }
        text += range_text(ranges[i]);
        if (i + 1 < ranges.size()) text += ", ";
    }
    return text;
}

std::vector<ByteRange> check_part_against_server(FetchClient& client, const PartFile& part,
                                                 std::optional<int> depth) {
    // A resumed length of zero gives no ranges, so nothing is fetched and the check passes.
    std::vector<ByteRange> ranges = resume_check_ranges(part.resumed_length());
    check_part_ranges(client, part, ranges, depth);
    return ranges;
}

void check_part_ranges(FetchClient& client, const PartFile& part,
                       const std::vector<ByteRange>& ranges, std::optional<int> depth) {
    for (const ByteRange& range : ranges) {
        if (range_matches(client, part, range, depth)) continue;
        throw ReceiveFailure(
            ReceiveFailureKind::part_refused,
            part.shown_name() +
                " does not match the file on the server (its "
                "bytes " +
                range_text(range) + " differ), so it is part of another file",
            std::nullopt,
            {.what = FailureCase::part_not_continued, .part_record = part.record_path()});
    }
}

}  // namespace filesend
