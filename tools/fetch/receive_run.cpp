#include "tools/fetch/receive_run.h"

#include <cstdio>

#include "client/fetch_client.h"
#include "client/fetch_error.h"
#include "tools/fetch/fetch_progress.h"
#include "tools/fetch/interrupt_watch.h"
#include "tools/fetch/sha256_digest.h"

namespace filesend {
namespace {

// The one failure that says why the transfer stopped: the signal, else the
// writing side's own failure (a full disk), else the connection's.
std::string stop_cause(const FetchError& failure, ChunkPipeline& pipeline) {
    std::string cause = failure.what();
    try {
        // What arrived is written first, so that a resume goes on from it.
        pipeline.finish();
    } catch (const FetchError& write_failure) {
        cause = write_failure.what();
    }
    return interrupting_signal() != 0 ? "Interrupted" : cause;
}

bool sender_lost_file(const FetchError& failure, const ReceivePlan& plan) {
    const auto* ended = dynamic_cast<const FetchConnectionEnded*>(&failure);
    return ended != nullptr && interrupting_signal() == 0 && plan.sender_lost_file &&
           plan.sender_lost_file(ended->offset());
}

// The pipeline's memory for the client's receives, with the progress shown
// and an interrupting signal heard as the bytes arrive.
class ProgressSink final : public ChunkSink {
public:
    ProgressSink(ChunkPipeline& pipeline, FetchProgress& progress, std::int64_t start)
        : pipeline_(pipeline), progress_(progress), position_(start) {}

    std::span<char> receive_space(std::size_t pending) override {
        return pipeline_.receive_space(pending);
    }

    void take(std::size_t count) override {
        if (interrupting_signal() != 0) throw FetchError("Interrupted");
        pipeline_.take(count);
        position_ += static_cast<std::int64_t>(count);
        progress_.update(position_);
    }

private:
    ChunkPipeline& pipeline_;
    FetchProgress& progress_;
    std::int64_t position_;
};

}  // namespace

std::string receive_file(FetchClient& client, const ReceivePlan& plan) {
    Sha256Digest digest;
    FetchProgress progress(stderr, plan.show_progress, plan.size);
    ChunkPipeline pipeline(plan.write, digest, plan.hash_prefix);
    try {
        ProgressSink sink(pipeline, progress, plan.start);
        client.fetch(plan.start, plan.size, plan.depth, sink);
        pipeline.finish();
    } catch (const FetchError& failure) {
        const std::string cause = stop_cause(failure, pipeline);
        const std::int64_t in_place = plan.start + pipeline.written();
        if (sender_lost_file(failure, plan)) {
            throw FetchError(cause +
                             "; the file changed on the sender (or can no longer be read there) "
                             "since this fetch began; " +
                             plan.describe_lost(in_place));
        }
        throw FetchError(cause + "; " + plan.describe_kept(in_place));
    }
    progress.finish(plan.size);
    return digest.hex_digest();
}

}  // namespace filesend
