// filesend-fetch HOST: fetches the file a filesend service offers, keeping
// several offset requests in flight, into NAME.part and then NAME.

#include <getopt.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "client/fetch_client.h"
#include "client/fetch_error.h"
#include "client/header_line.h"
#include "core/errors.h"
#include "core/port.h"
#include "tools/fetch/fetch_progress.h"
#include "tools/fetch/fetch_target.h"
#include "tools/fetch/output_folder.h"
#include "tools/fetch/part_file.h"
#include "tools/fetch/resume_check.h"
#include "tools/fetch/temporary_names.h"
#include "tools/fetch/sha256_digest.h"

namespace filesend {
namespace {

constexpr int kUsageError = 2;
constexpr int kMaxDepth = 4096;

struct FetchOptions {
    std::string host;
    std::uint16_t port = static_cast<std::uint16_t>(kDefaultPort);
    std::optional<std::filesystem::path> output;
    int depth = 16;
    bool resume = false;
    bool force = false;
    bool quiet = false;
    bool send_end = true;
    std::chrono::seconds timeout{60};
};

void print_usage(std::FILE* out) {
    std::fputs(
        "Usage: filesend-fetch HOST [--port N] [--output PATH] [--depth K] [--resume] [--quiet]\n"
        "Fetches the file that the filesend service on HOST offers.\n"
        "\n"
        "  -p, --port N       TCP port of the service (default 9925)\n"
        "  -o, --output PATH  a folder to write into, or the file to write\n"
        "                     (default: the offered name in the current folder)\n"
        "  -d, --depth K      offset requests kept in flight, 1 to 4096 (default 16)\n"
        "  -r, --resume       continue PATH.part from its length\n"
        "  -f, --force        replace PATH when it already exists\n"
        "  -q, --quiet        no progress bar and no messages, only the checksum\n"
        "      --no-end       leave the transfer open on the sender (other receivers\n"
        "                     may still be fetching); normally END releases the file\n"
        "  -t, --timeout S    give up when connecting takes longer than S seconds or\n"
        "                     the service is silent that long\n"
        "                     (default 60, 0 waits forever)\n"
        "  -h, --help         show this help and exit\n"
        "  -V, --version      show the version and exit\n"
        "\n"
        "The file is written as NAME.part and renamed to NAME once every byte has\n"
        "arrived; its SHA-256 is printed at the end.\n",
        out);
}

std::optional<long long> whole_number(std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Throws FetchError or PortOutOfRange for a bad value.
void apply_option(int choice, const char* value, FetchOptions& options) {
    const std::string_view text = value ? value : "";
    switch (choice) {
        case 'p': {
            const auto number = whole_number(text);
            if (!number || *number < INT32_MIN || *number > INT32_MAX) {
                throw FetchError("The port must be a number: " + std::string(text));
            }
            options.port = checked_port(static_cast<std::int32_t>(*number));
            break;
        }
        case 'd': {
            const auto number = whole_number(text);
            if (!number || *number < 1 || *number > kMaxDepth) {
                throw FetchError("The depth must be a number from 1 to 4096: " +
                                  std::string(text));
            }
            options.depth = static_cast<int>(*number);
            break;
        }
        case 't': {
            const auto number = whole_number(text);
            if (!number || *number < 0 || *number > 86400) {
                throw FetchError("The timeout must be a number of seconds from 0 to 86400: " +
                                  std::string(text));
            }
            options.timeout = std::chrono::seconds(*number);
            break;
        }
        case 'o':
            options.output = std::filesystem::path(text);
            break;
        case 'r':
            options.resume = true;
            break;
        case 'q':
            options.quiet = true;
            break;
        case 'f':
            options.force = true;
            break;
        case 'E':
            options.send_end = false;
            break;
    }
}

// Returns an exit code when the program should end at once.
std::optional<int> parse_options(int argc, char** argv, FetchOptions& options) {
    static const option kLongOptions[] = {
        {"port", required_argument, nullptr, 'p'},    {"output", required_argument, nullptr, 'o'},
        {"depth", required_argument, nullptr, 'd'},   {"resume", no_argument, nullptr, 'r'},
        {"quiet", no_argument, nullptr, 'q'},         {"no-end", no_argument, nullptr, 'E'},
        {"timeout", required_argument, nullptr, 't'}, {"help", no_argument, nullptr, 'h'},
        {"force", no_argument, nullptr, 'f'},         {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0}};
    int choice = 0;
    while ((choice = getopt_long(argc, argv, "p:o:d:rfqt:hV", kLongOptions, nullptr)) != -1) {
        if (choice == 'h') {
            print_usage(stdout);
            return EXIT_SUCCESS;
        }
        if (choice == 'V') {
            std::printf("filesend-fetch %s\n", FILESEND_VERSION);
            return EXIT_SUCCESS;
        }
        if (choice == '?') {
            print_usage(stderr);
            return kUsageError;
        }
        try {
            apply_option(choice, optarg, options);
        } catch (const Error& error) {
            std::fprintf(stderr, "filesend-fetch: %s\n", error.what());
            return kUsageError;
        }
    }
    if (argc - optind != 1) {
        print_usage(stderr);
        return kUsageError;
    }
    options.host = argv[optind];
    return std::nullopt;
}

std::string shown(const std::filesystem::path& path) { return printable_text(path.string()); }



void fetch(const FetchOptions& options) {
    FetchClient client(options.host, options.port, options.timeout);
    client.set_receive_timeout(options.timeout);
    const FileHeader header = client.begin();
    const FetchTarget target = choose_target(header.name, options.output);
    const OutputFolder folder(target.folder);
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

    Sha256Digest digest;
    part.digest_prefix(start, digest);
    FetchProgress progress(stderr, !options.quiet && isatty(STDERR_FILENO) == 1, header.size);
    std::int64_t in_place = start;
    try {
        client.fetch(start, header.size, options.depth,
                     [&](std::int64_t offset, std::span<const char> bytes) {
                         part.write_at(offset, bytes);
                         digest.update(bytes);
                         in_place = offset + static_cast<std::int64_t>(bytes.size());
                         progress.update(in_place);
                     });
    } catch (const FetchError& failure) {
        throw FetchError(std::string(failure.what()) + "; " + part.shown_name() +
                          " holds the first " + std::to_string(in_place) +
                          " bytes: run the same command with --resume to go on from there");
    }
    progress.finish(header.size);

    const std::int64_t written = part.current_length();
    if (written != header.size) {
        throw FetchError("Size mismatch: " + part.shown_name() + " holds " +
                          std::to_string(written) + " bytes, the file on the server has " +
                          std::to_string(header.size));
    }
    if (options.send_end) client.end();
    part.commit(target.name, options.force);
    std::printf("%s  %s\n", digest.hex_digest().c_str(), shown(target.final_path()).c_str());
}

}  // namespace
}  // namespace filesend

int main(int argc, char** argv) {
    filesend::FetchOptions options;
    if (const auto exit_code = filesend::parse_options(argc, argv, options)) return *exit_code;
    try {
        filesend::fetch(options);
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "filesend-fetch: %s\n", error.what());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
