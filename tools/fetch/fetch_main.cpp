// filesend-fetch HOST: fetches the file a filesend service offers, keeping
// several offset requests in flight, into NAME.part and then NAME, or to
// standard output.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "client/fetch_client.h"
#include "client/fetch_error.h"
#include "client/header_line.h"
#include "tools/fetch/fetch_options.h"
#include "tools/fetch/fetch_target.h"
#include "tools/fetch/interrupt_watch.h"
#include "tools/fetch/output_folder.h"
#include "tools/fetch/part_file.h"
#include "tools/fetch/receive_run.h"
#include "tools/fetch/resume_check.h"
#include "tools/fetch/sha256_digest.h"
#include "tools/fetch/temporary_names.h"

namespace filesend {
namespace {

std::string shown(const std::filesystem::path& path) { return printable_text(path.string()); }

bool progress_wanted(const FetchOptions& options) {
    return !options.quiet && isatty(STDERR_FILENO) == 1;
}

void write_to_stdout(std::span<const char> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FetchError(std::string("Writing to standard output failed: ") +
                             std::strerror(errno));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void fetch_to_stdout(FetchClient& client, const FileHeader& header, const FetchOptions& options) {
    if (!options.quiet) {
        std::fprintf(stderr, "Fetching %lld bytes to standard output\n",
                     static_cast<long long>(header.size));
    }
    const std::string sha256 =
        receive_file(client, {.start = 0,
                              .size = header.size,
                              .depth = options.depth,
                              .show_progress = progress_wanted(options),
                              .write = write_to_stdout,
                              .hash_prefix = {},
                              .describe_kept = [](std::int64_t kept) {
                                  return std::to_string(kept) + " bytes went to standard output";
                              }});
    if (options.send_end) client.end();
    // Standard output holds the file itself, so the checksum goes beside it.
    std::fprintf(stderr, "%s  -\n", sha256.c_str());
}

// The folder and the final name, refused before anything is created when
// they cannot take the file.
void check_target(const OutputFolder& folder, const FetchTarget& target,
                  const FetchOptions& options) {
    if (!options.force && folder.holds(target.name)) {
        throw FetchError(shown(target.final_path()) +
                         " already exists: give --force to replace it, or --output to choose "
                         "another name");
    }
    if (target.name.size() > folder.name_max()) {
        throw FetchError("The name " + shown(target.name) + " is longer than the " +
                         std::to_string(folder.name_max()) +
                         " bytes the folder allows: choose a file with --output PATH");
    }
}

void fetch_to_file(FetchClient& client, const FileHeader& header, const FetchOptions& options) {
    const FetchTarget target = choose_target(header.name, options.output);
    const OutputFolder folder(target.folder);
    check_target(folder, target, options);
    PartFile part(folder, temporary_names(target.name, folder.name_max()), header.size,
                  options.resume);
    check_part_against_server(client, part, options.depth);
    const std::int64_t start = part.resumed_length();
    if (!options.quiet) {
        std::fprintf(stderr, "Fetching %lld bytes into %s", static_cast<long long>(header.size),
                     shown(target.final_path()).c_str());
        if (start > 0) std::fprintf(stderr, ", resuming at %lld", static_cast<long long>(start));
        std::fputc('\n', stderr);
    }

    const std::string sha256 = receive_file(
        client,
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
         .describe_kept =
             [&part](std::int64_t kept) {
                 return part.shown_name() + " holds the first " + std::to_string(kept) +
                        " bytes: run the same command with --resume to go on from there";
             }});

    const std::int64_t written = part.current_length();
    if (written != header.size) {
        throw FetchError("Size mismatch: " + part.shown_name() + " holds " +
                         std::to_string(written) + " bytes, the file on the server has " +
                         std::to_string(header.size));
    }
    part.sync();
    if (options.send_end) client.end();
    part.commit(target.name, options.force);
    std::printf("%s  %s\n", sha256.c_str(), shown(target.final_path()).c_str());
}

void fetch(const FetchOptions& options) {
    FetchClient client(options.host, options.port, options.timeout);
    const SocketInterruptWatch interrupt_watch(client.socket_fd());
    client.set_receive_timeout(options.timeout);
    const FileHeader header = client.begin();
    if (options.to_stdout) {
        fetch_to_stdout(client, header, options);
    } else {
        fetch_to_file(client, header, options);
    }
}

}  // namespace
}  // namespace filesend

int main(int argc, char** argv) {
    filesend::FetchOptions options;
    if (const auto exit_code = filesend::parse_fetch_options(argc, argv, options)) {
        return *exit_code;
    }
    // A reader of standard output that goes away is a write failure, not a kill.
    ::signal(SIGPIPE, SIG_IGN);
    filesend::install_interrupt_handlers();
    try {
        filesend::fetch(options);
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "filesend-fetch: %s\n", error.what());
        const int signal = filesend::interrupting_signal();
        return signal != 0 ? 128 + signal : EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
