#pragma once
// One receive's transfer, whatever the output: the chunks from the client go
// through the pipeline to the writer and the digest, the progress follows
// them, and a transfer that breaks off (or is stopped) first lets the writer
// finish what arrived, then says how much is in place.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "receive/chunk_pipeline.h"
#include "receive/receive_events.h"

namespace filesend {

class FetchClient;
class ReceiveStop;

struct ReceivePlan {
    std::int64_t start = 0;  // bytes the output already holds
    std::int64_t size = 0;   // the whole file
    int depth = 1;
    ChunkPipeline::Writer write;
    ChunkPipeline::PrefixHasher hash_prefix;  // for a start past 0
    // Told the bytes in place as chunks arrive (on the receiving thread).
    std::function<void(std::int64_t done)> on_progress;
    // What a message says of the output holding the first n bytes.
    std::function<std::string(std::int64_t n)> describe_kept;
    // Asked after the connection ended at `offset`: whether the sender can
    // no longer give the file it announced (a resume would end there again).
    std::function<bool(std::int64_t offset)> sender_lost_file;
    // What a message says of the output holding the first n bytes when the
    // sender lost the file.
    std::function<std::string(std::int64_t n)> describe_lost;
    // The part kept, once the transfer broke off with n bytes in place; none
    // for an output that is no part.
    std::function<std::optional<FoundPart>(std::int64_t n)> part_kept;
};

// Receives [start, size) and returns the SHA-256 of the whole output as hex.
// Throws ReceiveFailure; a transfer that breaks off (the connection, the
// output or a stop) is described as "CAUSE; describe_kept(bytes in place)",
// with "Interrupted" as the cause after a stop (kind stopped), or as "CAUSE;
// the file changed on the sender ...; describe_lost(bytes in place)" when
// the sender lost the file (kind file_changed).
std::string receive_file(FetchClient& client, const ReceivePlan& plan, const ReceiveStop& stop);

}  // namespace filesend
