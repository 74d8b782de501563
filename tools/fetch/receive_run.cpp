#include "tools/fetch/receive_run.h"

#include <cstdio>

#include "client/fetch_client.h"
#include "client/fetch_error.h"
#include "tools/fetch/fetch_progress.h"
#include "tools/fetch/interrupt_watch.h"
#include "tools/fetch/sha256_digest.h"

namespace filesend {

std::string receive_file(FetchClient& client, const ReceivePlan& plan) {
    Sha256Digest digest;
    FetchProgress progress(stderr, plan.show_progress, plan.size);
    ChunkPipeline pipeline(plan.write, digest, plan.hash_prefix);
    try {
        client.fetch(plan.start, plan.size, plan.depth,
                     [&](std::int64_t offset, std::span<const char> bytes) {
                         if (interrupting_signal() != 0) throw FetchError("Interrupted");
                         pipeline.push(bytes);
                         progress.update(offset + static_cast<std::int64_t>(bytes.size()));
                     });
    } catch (const FetchError& failure) {
        // What arrived is written first, so that a resume goes on from it.
        pipeline.finish();
        const std::string cause = interrupting_signal() != 0 ? "Interrupted" : failure.what();
        throw FetchError(cause + "; " + plan.describe_kept(plan.start + pipeline.written()));
    }
    pipeline.finish();
    progress.finish(plan.size);
    return digest.hex_digest();
}

}  // namespace filesend
