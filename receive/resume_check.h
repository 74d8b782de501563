#pragma once
// Before a resumed fetch continues a part, samples of the part are asked of
// the server again: a part of another file (or of an older version of this
// one) is then refused instead of being completed into a file that matches
// neither.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace filesend {

class FetchClient;
class PartFile;

// The length of one sample.
inline constexpr std::int64_t kResumeCheckBytes = 64 * 1024;
// The samples together stay under about this share of the part (1 / 50: 2 %),
// beyond the first and the last, which are always compared. Each sample
// costs a round trip: at this share the check takes about 2 % of the part's
// transfer time on loopback and up to about a tenth on links with a round
// trip of 1 to 20 ms; 2.5 times as dense takes 10 to 40 %
// (bench/resume_check_bench).
inline constexpr std::int64_t kResumeCheckShareDivisor = 50;

struct ByteRange {
    std::int64_t from = 0;  // first byte
    std::int64_t to = 0;    // one past the last
    bool operator==(const ByteRange&) const = default;
};

// The ranges compared for a part of `length` bytes: its first and last
// kResumeCheckBytes and samples spread evenly between them, together about
// 1 / share_divisor of the part, merged where they touch.
std::vector<ByteRange> resume_check_ranges(std::int64_t length,
                                           std::int64_t share_divisor = kResumeCheckShareDivisor);

// The ranges as the user reads them: "bytes 0-65535, 934464-999999".
std::string ranges_text(const std::vector<ByteRange>& ranges);

// Fetches the ranges of the part from the server and compares them. Throws
// FetchError telling how to start over when they differ. Returns the ranges
// compared.
std::vector<ByteRange> check_part_against_server(FetchClient& client, const PartFile& part,
                                                 std::optional<int> depth);
// The same for the ranges given.
void check_part_ranges(FetchClient& client, const PartFile& part,
                       const std::vector<ByteRange>& ranges, std::optional<int> depth);

}  // namespace filesend
