/*
 * Reads the command line with getopt_long and stores each option in a field of ServeOptions.
 * Values are checked as they are read; an Error from a check becomes one line on stderr and the
 * usage exit code. Help and version print to stdout and return at once, so options after them are
 * not looked at. Exactly one argument must remain, the file, and nullopt then tells the caller to
 * go on.
 */
#include "tools/serve/serve_options.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>

#include "base/version.h"
#include "core/errors.h"
#include "protocol/port.h"
#include "service/file_service.h"
#include "tools/common/port_option.h"

namespace filesend {
namespace {

// The text as given when the service can listen on it; NotAnAddress otherwise.
std::string ipv4_address_option(const char* text) {
    check_listen_address(text);
    return text;
}

void print_usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: filesend-serve FILE [--port N] [--bind ADDR] [--allow ADDR[/BITS]]... "
                 "[--once]\n"
                 "Serves FILE to every receiver that connects, until interrupted.\n"
                 "\n"
                 "  -p, --port N          TCP port to listen on, 1 to 65535 (default %d)\n"
                 "  -b, --bind ADDR       listen on this IPv4 address only (default: all)\n"
                 "  -a, --allow ADDR[/BITS]\n"
                 "                        serve only receivers at this address or in this\n"
                 "                        range; repeatable (default: every receiver)\n"
                 "  -1, --once            exit after the first receiver that ends with END\n"
                 "  -h, --help            show this help and exit\n"
                 "  -V, --version         show the version and exit\n",
                 kDefaultPort);
}

}  // namespace

std::optional<int> parse_serve_options(int argc, char** argv, ServeOptions& options) {
    // Each long name maps to its short letter, so both spellings reach the same case. The entry of
    // nulls ends the table for getopt_long.
    static const option kLongOptions[] = {{"port", required_argument, nullptr, 'p'},
                                          {"bind", required_argument, nullptr, 'b'},
                                          {"allow", required_argument, nullptr, 'a'},
                                          {"once", no_argument, nullptr, '1'},
                                          {"help", no_argument, nullptr, 'h'},
                                          {"version", no_argument, nullptr, 'V'},
                                          {nullptr, 0, nullptr, 0}};
    options.port = static_cast<std::uint16_t>(kDefaultPort);
    // The ranges are appended one by one below, so the list must start empty.
    options.allowed.clear();
    int choice = 0;
    // A colon marks a letter that takes a value, which getopt_long leaves in optarg; -1 means that
    // no options are left.
    while ((choice = getopt_long(argc, argv, "p:b:a:1hV", kLongOptions, nullptr)) != -1) {
        try {
            switch (choice) {
                case 'p':
                    options.port = port_option(optarg);
                    break;
                case 'b':
                    options.bind_address = ipv4_address_option(optarg);
                    break;
                case 'a':
                    // Each --allow adds a range, while a repeated --port or --bind replaces the
                    // earlier value.
                    options.allowed.push_back(Ipv4Range::from_text(optarg));
                    break;
                case '1':
                    options.once = true;
                    break;
                case 'h':
                    print_usage(stdout);
                    return EXIT_SUCCESS;
                case 'V':
                    std::printf("filesend-serve %s\n", FILESEND_VERSION);
                    return EXIT_SUCCESS;
                default:
                    // For an unknown option or a missing value getopt_long has already printed its
                    // own message, so only the usage follows.
                    print_usage(stderr);
                    return kUsageError;
            }
        } catch (const Error& error) {
            std::fprintf(stderr, "filesend-serve: %s\n", error.what());
            // Options read before the bad one are already stored, so the fields mean nothing once
            // an exit code is returned.
            return kUsageError;
        }
    }
    // optind is the first argument that is no option: "filesend-serve --once a.bin" gives argc 3
    // and optind 2, so one is left. No file gives 0 and two files give 2, and both are refused.
    if (argc - optind != 1) {
        print_usage(stderr);
        return kUsageError;
    }
    options.file = argv[optind];
    return std::nullopt;
}

}  // namespace filesend
