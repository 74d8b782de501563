#pragma once
// Before a resumed fetch continues a part, the part's last bytes are asked
// of the server again: a part of another file (or of an older version of
// this one) is then refused instead of being completed into a file that
// matches neither.

#include <cstdint>

namespace filesend {

class FetchClient;
class PartFile;

// How much of the part's end is compared with the server's bytes.
inline constexpr std::int64_t kResumeCheckBytes = 64 * 1024;

// Fetches the last min(kResumeCheckBytes, resumed length) bytes of the part
// from the server and compares them. Throws FetchError telling how to start
// over when they differ.
void check_part_against_server(FetchClient& client, const PartFile& part, int depth);

}  // namespace filesend
