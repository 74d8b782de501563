#pragma once
// One receive's transfer, whatever the output: the chunks from the client go
// through the pipeline to the writer and the digest, the progress follows
// them, and a transfer that breaks off (or is stopped) first lets the writer
// finish what arrived, then says how much is in place.

#include <cstdint>
#include <filesystem>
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
    // Asked after the connection ended at `offset`: whether the sender can
    // no longer give the file it announced (a resume would end there again).
    std::function<bool(std::int64_t offset)> sender_lost_file;
    // The part kept, once the transfer broke off with n bytes in place; none
    // for an output that is no part.
    std::function<std::optional<FoundPart>(std::int64_t n)> part_kept;
    // The record beside the part; empty for an output that is no part.
    std::filesystem::path part_record;
};

// Receives [start, size) and returns the SHA-256 of the whole output as hex.
// Throws ReceiveFailure; a transfer that breaks off (the connection, the
// output or a stop) fails with its cause, "Interrupted" after a stop (kind
// stopped), and the bytes in place (FailureCase::bytes_kept), or, when the
// sender lost the file, with "CAUSE; the file changed on the sender ..."
// (kind file_changed, FailureCase::bytes_of_changed_file).
std::string receive_file(FetchClient& client, const ReceivePlan& plan, const ReceiveStop& stop);

}  // namespace filesend
