// filesend-serve FILE [--port N] [--once]: serves one file
// to every receiver that connects, as the window does after Send, until
// SIGINT or SIGTERM, Ctrl-C or Ctrl-Break on Windows (or, with --once, the
// end of the offer: an END once no other receiver is still receiving). A
// file that changes is offered again once it has settled.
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
#include "service/descriptor_limit.h"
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

// What the log says of the offer. With --once, the end of the offer stops
// the program once the receiver whose END ended it has gone (its line
// logged), or at once when the receivers an END waited for fell silent.
void log_offer_event(ConsoleDisplay& display, StopRequest& stop, const ServeOptions& options,
                     const FileService& service, OfferEvent event) {
    switch (event) {
        case OfferEvent::ended:
            break;
        case OfferEvent::ended_on_silence:
            display.add_event("The receivers still holding the offer fell silent: it has ended.");
            if (options.once) stop.request();
            break;
        case OfferEvent::file_changed:
            display.add_event(
                "The file changed on disk: the version served is given up, and the new one is "
                "offered once the file has stayed unchanged for a moment.");
            break;
        case OfferEvent::new_version_offered:
            try {
                display.file_offered(service.transfer().served_file_size());
            } catch (const NoServedFile&) {
                // Released already: the next version's chunks tell its size.
            }
            display.add_event(
                "The file has settled: its new version is offered to receivers that begin now.");
            break;
    }
}

int serve_file(const ServeOptions& options) {
    ConsoleDisplay display;
    StopRequest stop;
    // Set once the service exists; the log outlives the service that reports to it.
    const FileService* served = nullptr;
    ReceiverLog receivers(display, options.once ? std::function<void()>([&stop, &served] {
                              if (served->offer_ended()) stop.request();
                          })
                                                : std::function<void()>());
    FileService service(OnEnd::keep_serving, OnChange::offer_new_version);
    served = &service;
    service.set_change_listener(
        [&display](const TransferState& state) { display.on_change(state); });
    service.set_receiver_observer(&receivers);
    service.set_allow_list(options.allowed);
    service.set_offer_listener([&display, &stop, &options, &service](OfferEvent event) {
        log_offer_event(display, stop, options, service, event);
    });

    const std::optional<std::int64_t> file_size = arm(service, options.file);
    if (!file_size || !start(service, options)) return EXIT_FAILURE;
    return serve_until_stopped(service, display, stop, *file_size);
}

// The service, the printer and the stop signals each run a thread of their own.
int serve(const ServeOptions& options) {
    try {
        return serve_file(options);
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
