#include "receive/receive_run.h"

#include "client/fetch_client.h"
#include "client/fetch_error.h"
#include "receive/receive_failure.h"
#include "receive/receive_stop.h"
#include "receive/sha256_digest.h"

namespace filesend {
namespace {

// The one failure that says why the transfer stopped: the stop, else the
// writing side's own failure (a full disk), else the connection's.
struct StopCause {
    std::string text;
    ReceiveFailureKind kind;
};

StopCause stop_cause(const FetchError& failure, ChunkPipeline& pipeline, const ReceiveStop& stop) {
    StopCause cause{failure.what(), failure_kind(failure)};
    try {
        // What arrived is written first, so that a resume goes on from it.
        pipeline.finish();
    } catch (const FetchError& write_failure) {
        cause = {write_failure.what(), failure_kind(write_failure)};
        if (cause.kind == ReceiveFailureKind::protocol) cause.kind = ReceiveFailureKind::other;
    }
    if (stop.requested()) return {"Interrupted", ReceiveFailureKind::stopped};
    return cause;
}

bool sender_lost_file(const FetchError& failure, const ReceivePlan& plan, const ReceiveStop& stop) {
    const auto* ended = dynamic_cast<const FetchConnectionEnded*>(&failure);
    return ended != nullptr && !stop.requested() && plan.sender_lost_file &&
           plan.sender_lost_file(ended->offset());
}

// The pipeline's memory for the client's receives, with the progress told
// and a stop heard as the bytes arrive.
class ProgressSink final : public ChunkSink {
public:
    ProgressSink(ChunkPipeline& pipeline, const ReceivePlan& plan, const ReceiveStop& stop)
        : pipeline_(pipeline), plan_(plan), stop_(stop), position_(plan.start) {}

    std::span<char> receive_space(std::size_t pending) override {
        return pipeline_.receive_space(pending);
    }

    void take(std::size_t count) override {
        if (stop_.requested()) throw FetchError("Interrupted");
        pipeline_.take(count);
        position_ += static_cast<std::int64_t>(count);
        if (plan_.on_progress) plan_.on_progress(position_);
    }

private:
    ChunkPipeline& pipeline_;
    const ReceivePlan& plan_;
    const ReceiveStop& stop_;
    std::int64_t position_;
};

std::optional<FoundPart> kept_part(const ReceivePlan& plan, std::int64_t in_place) {
    return plan.part_kept ? plan.part_kept(in_place) : std::nullopt;
}

}  // namespace

std::string receive_file(FetchClient& client, const ReceivePlan& plan, const ReceiveStop& stop) {
    Sha256Digest digest;
    ChunkPipeline pipeline(plan.write, digest, plan.hash_prefix);
    try {
        ProgressSink sink(pipeline, plan, stop);
        client.fetch(plan.start, plan.size, plan.depth, sink);
        pipeline.finish();
    } catch (const FetchError& failure) {
        const StopCause cause = stop_cause(failure, pipeline, stop);
        const std::int64_t in_place = plan.start + pipeline.written();
        FailureDetail detail{.what = FailureCase::bytes_kept,
                             .part_record = plan.part_record,
                             .sent_to_standard_output = plan.part_kept ? 0 : in_place};
        if (sender_lost_file(failure, plan, stop)) {
            detail.what = FailureCase::bytes_of_changed_file;
            throw ReceiveFailure(ReceiveFailureKind::file_changed,
                                 cause.text +
                                     "; the file changed on the sender (or can no longer be read "
                                     "there) since this fetch began",
                                 kept_part(plan, in_place), detail);
        }
        throw ReceiveFailure(cause.kind, cause.text, kept_part(plan, in_place), detail);
    }
    return digest.hex_digest();
}

}  // namespace filesend
