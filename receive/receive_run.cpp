#include "receive/receive_run.h"

#include "client/fetch_client.h"
#include "client/fetch_error.h"
#include "receive/chunk_pipeline.h"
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

}  // namespace

ReceiveRun::ReceiveRun(FetchClient& client, SenderAddress sender, ReceiveStop& stop,
                       ReceiveObserver& observer, ReceiveProgress& progress)
    : client_(client),
      sender_(std::move(sender)),
      stop_(stop),
      observer_(observer),
      progress_(progress) {}

std::string ReceiveRun::receive(RunOutput& output, std::int64_t start, std::optional<int> depth) {
    Sha256Digest digest;
    ChunkPipeline pipeline([&output](std::span<const char> bytes) { output.write(bytes); }, digest,
                           [&output, start](Sha256Digest& prefix) {
                               if (start > 0) output.digest_prefix(start, prefix);
                           });
    pipeline_ = &pipeline;
    progress_.done = start;
    try {
        client_.fetch(start, client_.header()->size, depth, *this);
        pipeline.finish();
    } catch (const FetchError& failure) {
        fail(failure, output, start);
    }
    return digest.hex_digest();
}

// The pipeline's memory for the client's receives.
std::span<char> ReceiveRun::receive_space(std::size_t pending) {
    return pipeline_->receive_space(pending);
}

// Every receive's bytes are told, so that a sender that pauses after a
// burst never leaves a front end showing fewer bytes than are in place; the
// front ends pace what they draw. The last bytes are told by the session's
// finishing event.
void ReceiveRun::take(std::size_t count) {
    if (stop_.requested()) throw FetchError("Interrupted");
    pipeline_->take(count);
    progress_.done += static_cast<std::int64_t>(count);
    if (progress_.done < progress_.size) {
        progress_.phase = ReceivePhase::receiving;
        observer_.on_progress(progress_);
    }
}

void ReceiveRun::fail(const FetchError& failure, const RunOutput& output, std::int64_t start) {
    const StopCause cause = stop_cause(failure, *pipeline_, stop_);
    const std::int64_t in_place = start + pipeline_->written();
    const std::optional<FoundPart> kept = output.part_kept();
    FailureDetail detail{.what = FailureCase::bytes_kept,
                         .part_record = output.part_record(),
                         .sent_to_standard_output = kept ? 0 : in_place};
    if (sender_lost_file(failure)) {
        detail.what = FailureCase::bytes_of_changed_file;
        throw ReceiveFailure(ReceiveFailureKind::file_changed,
                             cause.text +
                                 "; the file changed on the sender (or can no longer be read "
                                 "there) since this fetch began",
                             kept, detail);
    }
    throw ReceiveFailure(cause.kind, cause.text, kept, detail);
}

// Asked after the connection ended at an offset: whether the sender can no
// longer give the file it announced (a resume would end there again).
bool ReceiveRun::sender_lost_file(const FetchError& failure) {
    const auto* ended = dynamic_cast<const FetchConnectionEnded*>(&failure);
    return ended != nullptr && !stop_.requested() &&
           filesend::sender_lost_file(sender_, *client_.header(), ended->offset(), stop_);
}

}  // namespace filesend
