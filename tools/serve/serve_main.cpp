// filesend-serve FILE [--port N]: serves one file to every receiver that
// connects, as the window does after Send, until SIGINT or SIGTERM.

#include <getopt.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/errors.h"
#include "core/port.h"
#include "core/status_texts.h"
#include "service/file_service.h"
#include "tools/serve/console_display.h"
#include "tools/serve/error_text.h"
#include "net/listen_addresses.h"
#include "tools/serve/serve_printer.h"

namespace filesend {
namespace {

constexpr int kUsageError = 2;
constexpr long kRenderIntervalNs = 100'000'000;  // at most ten redraws a second

struct ServeOptions {
    std::string file;
    std::string port_text = std::to_string(kDefaultPort);
};

void print_usage(std::FILE* out) {
    std::fputs(
        "Usage: filesend-serve FILE [--port N]\n"
        "Serves FILE to every receiver that connects, until interrupted.\n"
        "\n"
        "  -p, --port N     TCP port to listen on (default 9925)\n"
        "  -h, --help       show this help and exit\n"
        "  -V, --version    show the version and exit\n",
        out);
}

// Returns an exit code when the program should end at once.
std::optional<int> parse_options(int argc, char** argv, ServeOptions& options) {
    static const option kLongOptions[] = {{"port", required_argument, nullptr, 'p'},
                                          {"help", no_argument, nullptr, 'h'},
                                          {"version", no_argument, nullptr, 'V'},
                                          {nullptr, 0, nullptr, 0}};
    int choice = 0;
    while ((choice = getopt_long(argc, argv, "p:hV", kLongOptions, nullptr)) != -1) {
        switch (choice) {
            case 'p':
                options.port_text = optarg;
                break;
            case 'h':
                print_usage(stdout);
                return EXIT_SUCCESS;
            case 'V':
                std::printf("filesend-serve %s\n", FILESEND_VERSION);
                return EXIT_SUCCESS;
            default:
                print_usage(stderr);
                return kUsageError;
        }
    }
    if (argc - optind != 1) {
        print_usage(stderr);
        return kUsageError;
    }
    options.file = argv[optind];
    return std::nullopt;
}

sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

void print_where_to_connect(std::uint16_t port) {
    std::printf("Serving on port %u. Receivers can connect to:\n", unsigned{port});
    for (const std::string& address : listen_addresses()) {
        std::printf("  %s port %u\n", address.c_str(), unsigned{port});
    }
    std::fflush(stdout);
}

void render_once(ConsoleDisplay& display, const FileService& service, ServePrinter& printer,
                 DisplaySnapshot& snapshot) {
    display.take_snapshot(snapshot);
    printer.render(snapshot, service.receiver_count(), ServePrinter::Clock::now());
}

// Renders the display until a stop signal arrives.
void render_until_signal(ConsoleDisplay& display, const FileService& service,
                         ServePrinter& printer) {
    const sigset_t signals = stop_signals();
    const timespec interval{0, kRenderIntervalNs};
    DisplaySnapshot snapshot;
    do {
        render_once(display, service, printer, snapshot);
    } while (sigtimedwait(&signals, nullptr, &interval) < 0);
    printer.finish();
}

int serve(const ServeOptions& options) {
    ConsoleDisplay display;
    FileService service;
    service.set_change_listener([&display](const DisplayState& state) { display.on_change(state); });
    service.set_file_name_text(options.file);

    try {
        if (!service.arm(options.file)) {
            std::fprintf(stderr, "%s\n", std::string(kFileMissingMessage).c_str());
            return EXIT_FAILURE;
        }
        service.start(port_from_text(options.port_text));
    } catch (const Error& error) {
        std::fprintf(stderr, "%s\n", error_box_text(error.what()).c_str());
        return EXIT_FAILURE;
    }
    print_where_to_connect(service.port());

    ServePrinter printer(stdout, isatty(STDOUT_FILENO) == 1, service.transfer().served_file_size());
    render_until_signal(display, service, printer);
    std::printf("Stopping: waiting for the connections to end.\n");
    std::fflush(stdout);
    try {
        service.stop();
    } catch (const StopTimeout& error) {
        std::fprintf(stderr, "%s\n", error_box_text(error.what()).c_str());
        std::fflush(nullptr);
        // The threads that outlived the stop cannot be joined; ending the
        // process is the only way out that does not wait for them.
        std::_Exit(EXIT_FAILURE);
    }
    // Every connection thread has ended: what their last lines showed is in
    // the model now.
    DisplaySnapshot snapshot;
    render_once(display, service, printer, snapshot);
    printer.finish();
    return EXIT_SUCCESS;
}

}  // namespace
}  // namespace filesend

int main(int argc, char** argv) {
    filesend::ServeOptions options;
    if (const auto exit_code = filesend::parse_options(argc, argv, options)) return *exit_code;
    // Blocked before any thread starts, so every thread inherits the mask and
    // the signals wait for the main loop's sigtimedwait.
    const sigset_t signals = filesend::stop_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return filesend::serve(options);
}
