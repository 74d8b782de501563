// filesend-serve FILE [--port N] [--once]: serves one file
// to every receiver that connects, as the window does after Send, until
// SIGINT or SIGTERM, Ctrl-C or Ctrl-Break on Windows (or, with --once, the
// first receiver's END).
//
// Three threads of its own besides the service's: the main thread starts and
// stops, the stop signals come on a thread of their own, and a printer thread
// alone writes the display, so that output nobody reads holds up neither a
// receiver nor a stop.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "base/standard_streams.h"
#include "core/errors.h"
#include "core/status_texts.h"
#include "net/descriptor_limit.h"
#include "service/file_service.h"
#include "tools/common/program_entry.h"
#include "tools/common/stop_signals.h"
#include "tools/common/terminal_stream.h"
#include "tools/serve/console_display.h"
#include "tools/serve/printer_thread.h"
#include "tools/serve/receiver_log.h"
#include "tools/serve/serve_options.h"
#include "tools/serve/serve_printer.h"
#include "tools/serve/start_errors.h"
#include "tools/serve/stop_request.h"

namespace filesend {
namespace {

// How long a stop waits for the display to be printed after the service has
// stopped; output that does not flow by then is dropped.
constexpr std::chrono::milliseconds kOutputWait{1000};

void report(const std::string& message) { write_text(stderr, "filesend-serve: " + message + "\n"); }

// Arms the file and returns its size; nullopt after saying why it cannot be served.
std::optional<std::int64_t> arm(FileService& service, const std::string& path) {
    try {
        if (service.arm(path)) return service.transfer().served_file_size();
        report(file_error_text(path, "cannot serve '" + path + "'"));
    } catch (const OpenFailed& error) {
        report(file_error_text(path, error.what()));
    }
    return std::nullopt;
}

bool start(FileService& service, const ServeOptions& options) {
    try {
        service.start(options.port, options.bind_address);
        return true;
    } catch (const Error& error) {
        report(listen_error_text(options.port, error));
    } catch (const std::system_error& error) {
        report("cannot start the service: " + error.code().message());
    }
    return false;
}

void show_where_to_connect(ConsoleDisplay& display, const FileService& service) {
    const std::string port_text = std::to_string(service.port());
    display.add_event("Serving on port " + port_text + ". Receivers can connect to:");
    for (const std::string& address : service.connect_addresses()) {
        display.add_event("  " + address + " port " + port_text);
    }
}

// From the start of the display to the end of the stop.
int serve_until_stopped(FileService& service, ConsoleDisplay& display, StopRequest& stop,
                        std::int64_t file_size) {
    ServePrinter printer(stdout, is_terminal(stdout), file_size);
    PrinterThread printer_thread(display, printer, [] { return terminal_columns(stdout); });
    const StopSignals stop_signals([&stop](int /*signal*/) { stop.request(); },
                                   [&display] { display.redraw(); });
    show_where_to_connect(display, service);

    stop.wait();
    display.add_event("Stopping: waiting for the connections to end.");
    try {
        service.stop();
    } catch (const StopTimeout& error) {
        // The threads that outlived the stop cannot be joined; ending the
        // process is the only way out that does not wait for them.
        if (printer_thread.finish_within(kOutputWait)) report(error.what());
        std::_Exit(EXIT_FAILURE);
    }
    // Output that nobody reads must not keep a stopped program alive.
    if (!printer_thread.finish_within(kOutputWait)) std::_Exit(EXIT_SUCCESS);
    return EXIT_SUCCESS;
}

int serve(const ServeOptions& options) {
    ConsoleDisplay display;
    StopRequest stop;
    ReceiverLog receivers(display, options.once ? std::function<void()>([&stop] { stop.request(); })
                                                : std::function<void()>());
    FileService service(OnEnd::keep_serving);
    service.set_change_listener(
        [&display](const TransferState& state) { display.on_change(display_state_of(state)); });
    service.set_receiver_observer(&receivers);
    service.set_allow_list(options.allowed);

    const std::optional<std::int64_t> file_size = arm(service, options.file);
    if (!file_size || !start(service, options)) return EXIT_FAILURE;
    try {
        return serve_until_stopped(service, display, stop, *file_size);
    } catch (const std::system_error& error) {
        report("cannot start a thread: " + error.code().message());
        return EXIT_FAILURE;
    }
}

}  // namespace
}  // namespace filesend

int filesend::run_program(std::vector<std::string> args) {
    open_closed_standard_streams();
    prepare_standard_streams();
    ServeOptions options;
    std::vector<char*> argv = argument_pointers(args);
    if (const auto exit_code =
            parse_serve_options(static_cast<int>(args.size()), argv.data(), options)) {
        return *exit_code;
    }
    StopSignals::block_in_every_thread();
    raise_descriptor_limit();
    return serve(options);
}
