/*
 * Turns the command line into FetchOptions with getopt_long. Each option found goes to
 * apply_option, which checks its value before storing it; an Error thrown there becomes a usage
 * message and an exit code. The HOST argument and the rule that joins two options are checked
 * after the loop, when every option has been seen. Help and version print and end the parse at
 * once.
 */
#include "tools/fetch/fetch_options.h"

#include <getopt.h>

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "base/error.h"
#include "base/version.h"
#include "receive/output_folder.h"
#include "receive/receive_events.h"
#include "receive/utf8_path.h"
#include "tools/common/port_option.h"

namespace filesend {
namespace {

// The limit is also written out in the error text of 'd' and in the usage text; change them
// together.
constexpr int kMaxDepth = 4096;
// 86400 seconds is 24 hours. The error text of 't' repeats the number.
constexpr long long kMaxTimeout = 86400;
// getopt values of the options that have no short form.
constexpr int kNoEnd = 256;
// Both values lie above every character code, so they cannot be mistaken for a short option's
// letter in the switch.
constexpr int kNameEncoding = 257;

// The whole text must be the number: "60" gives 60, while "60s", "+60", " 60" and the empty text
// give none, as does a value too large for long long. A minus sign is accepted, so "-5" gives -5
// and is left to the caller's range check.
std::optional<long long> whole_number(std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An end short of the text's end means that characters were left over after the digits.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The value as a whole number from `low` to `high`; otherwise throws
// FetchError saying `what` it must be.
long long number_in(std::string_view text, long long low, long long high, const char* what) {
    const auto number = whole_number(text);
    // Both limits are allowed values. The empty optional is tested first, so the dereferences
    // after it are valid.
    if (!number || *number < low || *number > high) {
        throw FetchError(std::string(what) + ": " + std::string(text));
    }
    return *number;
}

// Throws FetchError, NotANumber or PortOutOfRange for a bad value.
void apply_option(int choice, std::string_view text, FetchOptions& options) {
    switch (choice) {
        case 'p':
            options.port = port_option(text);
            break;
        case 'd':
            // The range check comes before the cast, so the narrowing to int cannot lose anything.
            options.depth = static_cast<int>(
                number_in(text, 1, kMaxDepth, "The depth must be a number from 1 to 4096"));
            break;
        case 't':
            // Zero passes the check: it means waiting forever, not giving up at once.
            options.timeout = std::chrono::seconds(number_in(
                text, 0, kMaxTimeout, "The timeout must be a number of seconds from 0 to 86400"));
            break;
        case 'o':
            // The two fields are set together, so the last --output wins entirely: "-o - -o a.bin"
            // ends with to_stdout false and the path a.bin, and the reverse order clears the path
            // again.
            options.to_stdout = text == "-";
            options.output = options.to_stdout ? std::nullopt : std::optional(path_from_utf8(text));
            break;
        case 'r':
            options.resume = true;
            break;
        case 'f':
            options.force = true;
            break;
        case 'q':
            options.quiet = true;
            break;
        case kNoEnd:
            options.send_end = false;
            break;
        case kNameEncoding: {
            // An unknown name comes back empty and is refused, so the default encoding is never
            // used in place of a misspelt one.
            const auto encoding = name_encoding_named(text);
            if (!encoding) {
                throw FetchError("The name encoding must be gb18030 or big5: " + std::string(text));
            }
            options.name_encoding = *encoding;
            break;
        }
    }
}

// Returns the exit code so that a caller can print and leave in one statement.
int usage_error(const std::string& message) {
    std::fprintf(stderr, "filesend-fetch: %s\nTry 'filesend-fetch --help' for the options.\n",
                 message.c_str());
    return kUsageError;
}

}  // namespace

// The stream is the caller's choice; --help passes standard output. The text is a printf format
// whose one conversion takes kDefaultPort, so a literal percent sign added to it must be doubled.
void print_usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: filesend-fetch HOST [--port N] [--output PATH] [--depth K] [--resume]\n"
                 "                           [--force] [--quiet] [--no-end] [--timeout S]\n"
                 "                           [--name-encoding gb18030|big5]\n"
                 "Fetches the file that the filesend service on HOST offers.\n"
                 "\n"
                 "  -p, --port N       TCP port of the service (default %d)\n"
                 "  -o, --output PATH  a folder to write into, or the file to write\n"
                 "                     (default: the offered name in the current folder);\n"
                 "                     - writes the bytes to standard output\n"
                 "  -d, --depth K      offset requests kept in flight, 1 to 4096 (default: as\n"
                 "                     many as the link's rate and round trip need)\n"
                 "  -r, --resume       continue PATH.part from its length\n"
                 "  -f, --force        replace PATH when it is an existing file or link\n"
                 "                     (a folder, device or FIFO is never replaced)\n"
                 "  -q, --quiet        no progress bar and no messages, only the checksum\n"
                 "      --no-end       leave the transfer open on the sender (other receivers\n"
                 "                     may still be fetching); normally END releases the file\n"
                 "  -t, --timeout S    give up when connecting takes longer than S seconds or\n"
                 "                     the service is silent that long (default 60, 0 waits\n"
                 "                     forever)\n"
                 "      --name-encoding E\n"
                 "                     how a name from the sender that is not UTF-8 is read:\n"
                 "                     gb18030 (default; the code page 936 of a sender on\n"
                 "                     Chinese Windows) or big5 (950); a name valid in\n"
                 "                     neither is refused\n"
                 "  -h, --help         show this help and exit\n"
                 "  -V, --version      show the version and exit\n"
                 "\n"
                 "The file is written as NAME.part and renamed to NAME once every byte has\n"
                 "arrived; its SHA-256 is printed at the end (on standard error with -o -).\n"
                 "An existing NAME is never replaced without --force. Ctrl-C keeps NAME.part\n"
                 "for --resume. Exit status: 0 done, 1 failed, 2 bad usage, 130 interrupted.\n",
                 kDefaultPort);
    // Shown only where folders refuse such names, so the help matches what the program does on
    // this system.
    if (folders_refuse_windows_names()) {
        std::fputs(
            "Names a Windows folder cannot hold (CON, PRN, AUX, NUL, COM1-9, LPT1-9 with\n"
            "any extension, a trailing dot or space, any of <>:\"/\\|?*) are refused:\n"
            "choose a file with --output PATH.\n",
            out);
    }
}

std::optional<int> parse_fetch_options(int argc, char** argv, FetchOptions& options) {
    // The last field is what getopt_long returns, so a long option with a short form arrives as
    // the same letter and needs no case of its own. The all-null entry ends the table.
    static const option kLongOptions[] = {
        {"port", required_argument, nullptr, 'p'},
        {"output", required_argument, nullptr, 'o'},
        {"depth", required_argument, nullptr, 'd'},
        {"resume", no_argument, nullptr, 'r'},
        {"force", no_argument, nullptr, 'f'},
        {"quiet", no_argument, nullptr, 'q'},
        {"no-end", no_argument, nullptr, kNoEnd},
        {"timeout", required_argument, nullptr, 't'},
        {"name-encoding", required_argument, nullptr, kNameEncoding},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0}};
    opterr = 0;  // the messages below carry the program's name, not its path
    int choice = 0;
    // The leading colon makes a missing value come back as ':' instead of '?', which lets the two
    // mistakes have different messages.
    while ((choice = getopt_long(argc, argv, ":p:o:d:rfqt:hV", kLongOptions, nullptr)) != -1) {
        // Options after this one are not looked at, but a bad one before it has already ended the
        // parse.
        if (choice == 'h') {
            print_usage(stdout);
            return EXIT_SUCCESS;
        }
        if (choice == 'V') {
            std::printf("filesend-fetch %s\n", FILESEND_VERSION);
            return EXIT_SUCCESS;
        }
        if (choice == '?') {
            // For an unknown short option optopt holds its letter, which matters in a group: "-qx"
            // is reported as "-x". Otherwise the whole argument is shown, which getopt has just
            // stepped past, hence optind - 1.
            const bool short_option = optopt > 0 && optopt < 128;
            return usage_error("Unknown option " +
                               (short_option ? std::string{'-', static_cast<char>(optopt)}
                                             : std::string(argv[optind - 1])));
        }
        if (choice == ':') {
            return usage_error("The option " + std::string(argv[optind - 1]) + " needs a value");
        }
        try {
            // optarg is null for an option that takes no value, and a string_view must not be
            // built from a null pointer.
            apply_option(choice, optarg ? optarg : "", options);
        } catch (const Error& error) {
            return usage_error(error.what());
        }
    }
    // getopt leaves optind at the first argument that is not an option, so this refuses both a
    // missing HOST and a second one.
    if (argc - optind != 1) return usage_error("Give exactly one HOST");
    // Tested after the loop so that the order of the two options does not matter.
    if (options.to_stdout && options.resume) {
        return usage_error(
            "--resume needs a file: what went to standard output cannot be "
            "continued");
    }
    options.host = argv[optind];
    // An empty result tells the caller to go on with the fetch.
    return std::nullopt;
}

}  // namespace filesend
