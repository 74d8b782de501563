#pragma once
// One receive's transfer, whatever the output: the run is the client's sink,
// so a chunk goes from the socket through the client into the pipeline's
// buffers and on to the output and the digest, the stop checked and the
// progress told to the observer as it passes; a transfer that breaks off (or
// is stopped) first lets the output take what arrived, then says how much is
// in place.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "client/chunk_sink.h"
#include "receive/receive_events.h"
#include "receive/sender_probe.h"

namespace filesend {

class ChunkPipeline;
class FetchClient;
class ReceiveStop;
class Sha256Digest;

// Where a run's bytes go: the part, or standard output.
class RunOutput {
public:
    virtual ~RunOutput() = default;
    // The next bytes, in order, on the pipeline's writing thread; throws
    // on failure (FetchWriteCutShort when some of them went).
    virtual void write(std::span<const char> bytes) = 0;
    // Feeds the `length` bytes in place before the run to the digest.
    virtual void digest_prefix(std::int64_t length, Sha256Digest& digest) const = 0;
    // The part kept once the run broke off; none for an output that is no part.
    virtual std::optional<FoundPart> part_kept() const = 0;
    // The record beside the part; empty for an output that is no part.
    virtual std::filesystem::path part_record() const = 0;
};

class ReceiveRun final : private ChunkSink {
public:
    // `progress` is the session's, told to the observer as bytes arrive;
    // `sender` is asked again when the connection ends mid-file.
    ReceiveRun(FetchClient& client, SenderAddress sender, ReceiveStop& stop,
               ReceiveObserver& observer, ReceiveProgress& progress);

    // Receives [start, the file's size) into the output, which holds the
    // first `start` bytes, and returns the SHA-256 of the whole file as hex.
    // Throws ReceiveFailure; a transfer that breaks off (the connection, the
    // output or a stop) fails with its cause, "Interrupted" after a stop
    // (kind stopped), and the bytes in place (FailureCase::bytes_kept), or,
    // when the sender lost the file, with "CAUSE; the file changed on the
    // sender ..." (kind file_changed, FailureCase::bytes_of_changed_file).
    std::string receive(RunOutput& output, std::int64_t start, std::optional<int> depth);

private:
    std::span<char> receive_space(std::size_t pending) override;
    void take(std::size_t count) override;

    // The failure of a run that started at `start`.
    [[noreturn]] void fail(const FetchError& failure, const RunOutput& output, std::int64_t start);
    bool sender_lost_file(const FetchError& failure);

    FetchClient& client_;
    SenderAddress sender_;
    ReceiveStop& stop_;
    ReceiveObserver& observer_;
    ReceiveProgress& progress_;
    ChunkPipeline* pipeline_ = nullptr;  // the one receive()'s
};

}  // namespace filesend
