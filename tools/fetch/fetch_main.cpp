// filesend-fetch HOST: fetches the file a filesend service offers, keeping
// several offset requests in flight, into NAME.part and then NAME, or to
// standard output.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/standard_streams.h"
#include "client/fetch_client.h"
#include "client/fetch_error.h"
#include "client/header_line.h"
#include "tools/common/program_entry.h"
#include "tools/common/terminal_stream.h"
#include "tools/fetch/checked_output.h"
#include "tools/fetch/fetch_console.h"
#include "tools/fetch/fetch_options.h"
#include "tools/fetch/fetch_target.h"
#include "tools/fetch/interrupt_watch.h"
#include "tools/fetch/output_folder.h"
#include "tools/fetch/part_file.h"
#include "tools/fetch/receive_run.h"
#include "tools/fetch/resume_check.h"
#include "tools/fetch/sender_probe.h"
#include "tools/fetch/sha256_digest.h"
#include "tools/fetch/temporary_names.h"
#include "tools/fetch/utf8_path.h"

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

bool progress_wanted(const FetchOptions& options) { return !options.quiet && is_terminal(stderr); }

// A signal shuts the connection down, so a step that fails after one failed
// because of it: it is said to be interrupted, with what is in place.
template <typename Step>
auto unless_interrupted(const std::string& kept, Step step) {
    try {
        return step();
    } catch (const FetchError&) {
        if (interrupting_signal() == 0) throw;
        throw FetchError(kept.empty() ? "Interrupted" : "Interrupted; " + kept);
    }
}

// The sender is told the transfer is done only once the file is in place:
// END releases the file there.
void end_transfer(FetchClient& client, const FetchOptions& options, const std::string& done) {
    if (!options.send_end) return;
    try {
        unless_interrupted(done, [&] { client.end(); });
    } catch (const FetchError& failure) {
        if (interrupting_signal() != 0) throw;
        throw FetchError(done + ", but telling the sender failed: " + failure.what());
    }
}

std::string sent_to_stdout_text(std::int64_t sent) {
    return std::to_string(sent) + " bytes went to standard output";
}

void fetch_to_stdout(FetchClient& client, const FileHeader& header, const FetchOptions& options,
                     const FetchStreams& streams,
                     const std::function<bool(std::int64_t)>& sender_lost) {
    if (!options.quiet) {
        std::fprintf(stderr, "Fetching %lld bytes to standard output\n",
                     static_cast<long long>(header.size));
    }
    const std::string sha256 = receive_file(
        client, {.start = 0,
                 .size = header.size,
                 .depth = options.depth,
                 .show_progress = progress_wanted(options),
                 .write = write_to_standard_output,
                 .hash_prefix = {},
                 .describe_kept = sent_to_stdout_text,
                 .sender_lost_file = sender_lost,
                 .describe_lost = [](std::int64_t sent) {
                     return sent_to_stdout_text(sent) +
                            ", which cannot be resumed: fetch it again once the sender "
                            "serves it anew";
                 }});
    end_transfer(client, options, "every byte went to standard output");
    // Standard output holds the file itself, so the checksum goes beside it.
    write_checked(streams.error, sha256 + "  -\n", "the checksum");
}

// The folder and the final name, refused before anything is created when
// they cannot take the file. A folder cannot, and a device or FIFO is never
// replaced, --force or not.
void check_target(const OutputFolder& folder, const FetchTarget& target,
                  const FetchOptions& options) {
    if (const auto kind = folder.entry_kind(target.name)) {
        if (*kind == EntryKind::folder) {
            throw FetchError(shown(target.final_path()) +
                             " is a folder: give --output a file path, or move the folder away");
        }
        if (*kind == EntryKind::other) {
            throw FetchError(shown(target.final_path()) +
                             " is not a regular file and is never replaced: to write the bytes "
                             "into it, give --output - and send standard output there");
        }
        if (!options.force) {
            throw FetchError(shown(target.final_path()) +
                             " already exists: give --force to replace it, or --output to choose "
                             "another name");
        }
    }
    if (target.name.size() > folder.name_max()) {
        throw FetchError("The name " + shown(target.name) + " is longer than the " +
                         std::to_string(folder.name_max()) +
                         " bytes the folder allows: choose a file with --output PATH");
    }
}

// What a message says of the part holding `length` of the file's `size` bytes.
std::string part_kept_text(const PartFile& part, std::int64_t length, std::int64_t size) {
    if (length == size) {
        return part.shown_name() +
               " holds the whole file: run the same command with --resume to finish it";
    }
    return part.shown_name() + " holds the first " + std::to_string(length) +
           " bytes: run the same command with --resume to go on from there";
}

// The same when the sender can no longer give the file it announced. That
// may be no more than a change of the file's permissions or names there,
// which the fetch cannot tell from a change of its bytes: the part is kept,
// and a --resume checks it against the file served then.
std::string part_lost_text(const PartFile& part, std::int64_t length, std::int64_t size) {
    const std::string holds = length == size
                                  ? " holds the whole file"
                                  : " holds the first " + std::to_string(length) + " bytes";
    return part.shown_name() + holds +
           " and is kept: once the sender serves the file again, run the same command with "
           "--resume, which checks the part against what is served then";
}

void check_resumed_part(FetchClient& client, const PartFile& part, const FileHeader& header,
                        const FetchOptions& options) {
    const std::string kept = part_kept_text(part, part.resumed_length(), header.size);
    const auto ranges = unless_interrupted(
        kept, [&] { return check_part_against_server(client, part, options.depth); });
    if (!options.quiet && !ranges.empty()) {
        write_text(stderr,
                   part.shown_name() + " matches the server at " + ranges_text(ranges) + "\n");
    }
}

// A fetch that ends with the part kept gives back the room reserved past
// its bytes: what it holds is all the disk it takes until a --resume.
std::string receive_into_part(FetchClient& client, PartFile& part, const ReceivePlan& plan) {
    try {
        return receive_file(client, plan);
    } catch (const std::exception&) {
        part.release_unwritten_space();
        throw;
    }
}

void fetch_to_file(FetchClient& client, const FileHeader& header, const FetchOptions& options,
                   const FetchStreams& streams,
                   const std::function<bool(std::int64_t)>& sender_lost) {
    const FetchTarget target = choose_target(header.name, options.output, options.name_encoding);
    const OutputFolder folder(target.folder);
    check_target(folder, target, options);
    PartFile part(folder, temporary_names(target.name, folder.name_max()), header.size,
                  options.resume);
    check_resumed_part(client, part, header, options);
    const std::int64_t start = part.resumed_length();
    if (!options.quiet) {
        // The name in UTF-8, which a console shows only when told so.
        std::string line =
            "Fetching " + std::to_string(header.size) + " bytes into " + shown(target.final_path());
        if (start > 0) line += ", resuming at " + std::to_string(start);
        write_text(stderr, line + "\n");
    }

    const std::string sha256 = receive_into_part(
        client, part,
        {.start = start,
         .size = header.size,
         .depth = options.depth,
         .show_progress = progress_wanted(options),
         .write =
             [&part, offset = start](std::span<const char> bytes) mutable {
                 part.write_at(offset, bytes);
                 offset += static_cast<std::int64_t>(bytes.size());
             },
         .hash_prefix = [&part, start](Sha256Digest& digest) { part.digest_prefix(start, digest); },
         // The part's own length: a write cut short by a full disk may have
         // put more in place than the whole buffers counted.
         .describe_kept =
             [&part, &header](std::int64_t) {
                 return part_kept_text(part, part.current_length(), header.size);
             },
         .sender_lost_file = sender_lost,
         .describe_lost =
             [&part, &header](std::int64_t) {
                 return part_lost_text(part, part.current_length(), header.size);
             }});

    const std::int64_t written = part.current_length();
    if (written != header.size) {
        throw FetchError("Size mismatch: " + part.shown_name() + " holds " +
                         std::to_string(written) + " bytes, the file on the server has " +
                         std::to_string(header.size));
    }
    const std::string whole = part_kept_text(part, written, header.size);
    unless_interrupted(whole, [&] { part.sync(); });
    unless_interrupted(whole, [&] { part.commit(target.name, options.force); });
    const std::string in_place = shown(target.final_path()) + " is complete";
    end_transfer(client, options, in_place);
    write_checked(streams.output, sha256 + "  " + shown(target.final_path()) + "\n",
                  ("the checksum (" + in_place + ")").c_str());
}

void fetch(const FetchOptions& options, const FetchStreams& streams) {
    if (options.to_stdout && streams.output.closed_at_start) {
        throw FetchError("Cannot write the file to standard output: it was closed");
    }
    FetchClient client(options.host, options.port, options.timeout);
    const SocketInterruptWatch interrupt_watch(client.socket_handle());
    client.set_receive_timeout(options.timeout);
    const FileHeader header = unless_interrupted("", [&] { return client.begin(); });
    const SenderAddress sender{options.host, options.port, options.timeout};
    const auto sender_lost = [&sender, &header](std::int64_t offset) {
        return sender_lost_file(sender, header, offset);
    };
    if (options.to_stdout) {
        fetch_to_stdout(client, header, options, streams, sender_lost);
    } else {
        fetch_to_file(client, header, options, streams, sender_lost);
    }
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
    install_interrupt_handlers();
    try {
        fetch(options, streams);
    } catch (const std::exception& error) {
        std::fflush(stdout);
        write_text(stderr, std::string("filesend-fetch: ") + error.what() + "\n");
        const int signal = interrupting_signal();
        return signal != 0 ? 128 + signal : EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
