// filesend-fetch HOST: fetches the file a filesend service offers, keeping
// several offset requests in flight, into NAME.part and then NAME, or to
// standard output. The receive itself is the receiving library's
// (receive/receive_session.h); this program words what it tells.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/standard_streams.h"
#include "names/printable_text.h"
#include "receive/receive_events.h"
#include "receive/receive_session.h"
#include "receive/resume_check.h"
#include "receive/utf8_path.h"
#include "tools/common/program_entry.h"
#include "tools/common/stop_signals.h"
#include "tools/common/terminal_stream.h"
#include "tools/fetch/checked_output.h"
#include "tools/fetch/fetch_failure_text.h"
#include "tools/fetch/fetch_options.h"
#include "tools/fetch/fetch_progress.h"

namespace filesend {
namespace {

std::string shown(const std::filesystem::path& path) {
    return printable_text(utf8_from_path(path));
}

// Where the fetch's own lines go, and whether standard output was closed.
struct FetchStreams {
    CheckedStream output{stdout, "standard output"};
    CheckedStream error{stderr, "standard error"};
};

// What the receive tells, as the program's lines and progress bar on
// standard error. The program asks nobody: the request's rules answer the
// questions (--force, --resume), so the observer's are never put.
class FetchLines final : public ReceiveObserver {
public:
    explicit FetchLines(const FetchOptions& options) : options_(options) {}

    void on_progress(const ReceiveProgress& progress) override {
        if (progress.phase == ReceivePhase::receiving && !bar_) start_bar(progress);
        if (!bar_) return;
        if (progress.phase == ReceivePhase::receiving) {
            bar_->update(progress.done);
        } else if (progress.phase == ReceivePhase::finishing && !finished_) {
            bar_->finish(progress.done);
            finished_ = true;
        }
    }

    ExistingFileChoice on_existing_file(const ExistingFile&) override {
        return ExistingFileChoice::stop;
    }

    PartChoice on_part_found(const FoundPart&) override { return PartChoice::stop; }

    void on_part_verified(const FoundPart& part, const std::vector<ByteRange>& ranges) override {
        if (options_.quiet) return;
        write_text(stderr,
                   shown(part.path) + " matches the server at " + ranges_text(ranges) + "\n");
    }

private:
    void start_bar(const ReceiveProgress& progress) {
        if (!options_.quiet) {
            if (options_.to_stdout) {
                std::fprintf(stderr, "Fetching %lld bytes to standard output\n",
                             static_cast<long long>(progress.size));
            } else {
                // The name in UTF-8, which a console shows only when told so.
                std::string line = "Fetching " + std::to_string(progress.size) + " bytes into " +
                                   shown(progress.final_path);
                if (progress.resumed_from > 0) {
                    line += ", resuming at " + std::to_string(progress.resumed_from);
                }
                write_text(stderr, line + "\n");
            }
        }
        bar_.emplace(stderr, !options_.quiet && is_terminal(stderr), progress.size);
    }

    const FetchOptions& options_;
    std::optional<FetchProgress> bar_;
    bool finished_ = false;
};

ReceiveRequest request_of(const FetchOptions& options) {
    ReceiveRequest request;
    request.host = options.host;
    request.port = options.port;
    request.depth = options.depth;
    request.timeout = options.timeout;
    request.name_encoding = options.name_encoding;
    request.output = options.output;
    request.to_standard_output = options.to_stdout;
    request.existing_file = options.force ? ExistingFileRule::replace : ExistingFileRule::refuse;
    request.found_part = options.resume ? FoundPartRule::resume : FoundPartRule::refuse;
    request.send_end = options.send_end;
    return request;
}

// Ctrl-C, SIGTERM (on Windows the console's events as those) stop the
// receive, which ends in order; the program then exits with 128 + the signal.
void fetch(const FetchOptions& options, const FetchStreams& streams,
           std::atomic<int>& stop_signal) {
    if (options.to_stdout && streams.output.closed_at_start) {
        throw FetchError("Cannot write the file to standard output: it was closed");
    }
    ReceiveSession session(request_of(options));
    const StopSignals stop_signals(
        [&](int signal) {
            stop_signal.store(signal);
            session.stop();
        },
        [] {});
    std::optional<ReceiveResult> result;
    {
        // Gone before anything else is written: a bar a failure left drawn
        // gets its line ended first.
        FetchLines lines(options);
        result = session.run(lines);
    }
    if (options.to_stdout) {
        // Standard output holds the file itself, so the checksum goes beside it.
        write_checked(streams.error, result->sha256_hex + "  -\n", "the checksum");
        return;
    }
    const std::string final_path = shown(result->final_path);
    write_checked(streams.output, result->sha256_hex + "  " + final_path + "\n",
                  ("the checksum (" + final_path + " is complete)").c_str());
}

// Says why on standard error, after whatever standard output holds.
int failed(const std::string& text, int stop_signal) {
    std::fflush(stdout);
    write_text(stderr, "filesend-fetch: " + text + "\n");
    return stop_signal != 0 ? 128 + stop_signal : EXIT_FAILURE;
}

}  // namespace
}  // namespace filesend

int filesend::run_program(std::vector<std::string> args) {
    const ClosedStandardStreams closed = open_closed_standard_streams();
    prepare_standard_streams();
    FetchStreams streams;
    streams.output.closed_at_start = closed.output;
    streams.error.closed_at_start = closed.error;
    FetchOptions options;
    std::vector<char*> argv = argument_pointers(args);
    const int argc = static_cast<int>(args.size());
    if (const auto exit_code = parse_fetch_options(argc, argv.data(), options)) return *exit_code;
    // Before any thread starts, so that only the stop's own thread takes them.
    StopSignals::block_in_every_thread();
    std::atomic<int> stop_signal{0};
    try {
        fetch(options, streams, stop_signal);
    } catch (const ReceiveFailure& failure) {
        return failed(fetch_failure_text(failure, options.output.has_value()), stop_signal.load());
    } catch (const std::exception& error) {
        return failed(error.what(), stop_signal.load());
    }
    return EXIT_SUCCESS;
}
