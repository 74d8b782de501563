#pragma once
// One fetch's transfer, whatever the output: the chunks from the client go
// through the pipeline to the writer and the digest, the progress follows
// them, and a transfer that breaks off (or is interrupted) first lets the
// writer finish what arrived, then says how much is in place.

#include <cstdint>
#include <functional>
#include <string>

#include "tools/fetch/chunk_pipeline.h"

namespace filesend {

class FetchClient;

struct ReceivePlan {
    std::int64_t start = 0;  // bytes the output already holds
    std::int64_t size = 0;   // the whole file
    int depth = 1;
    bool show_progress = false;
    ChunkPipeline::Writer write;
    ChunkPipeline::PrefixHasher hash_prefix;  // for a start past 0
    // What a message says of the output holding the first n bytes.
    std::function<std::string(std::int64_t n)> describe_kept;
    // Asked after the connection ended at `offset`: whether the sender can
    // no longer give the file it announced (a resume would end there again).
    std::function<bool(std::int64_t offset)> sender_lost_file;
    // What a message says of the output holding the first n bytes when the
    // sender lost the file.
    std::function<std::string(std::int64_t n)> describe_lost;
};

// Receives [start, size) and returns the SHA-256 of the whole output as hex.
// Throws FetchError; a transfer that breaks off (the connection, the output
// or a signal) is described as "CAUSE; describe_kept(bytes in place)", with
// "Interrupted" as the cause after a signal, or as "CAUSE; the file changed
// on the sender ...; describe_lost(bytes in place)" when the sender lost the
// file.
std::string receive_file(FetchClient& client, const ReceivePlan& plan);

}  // namespace filesend
