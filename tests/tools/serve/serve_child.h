#pragma once
// filesend-serve started as a child process on a free port of 127.0.0.1.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/ports.h"

namespace filesend::test_support {

struct ServeChildPlaces {
    std::string program;                // the filesend-serve to start
    std::filesystem::path working_dir;  // where the served file lies
    std::filesystem::path log_dir;      // where its output is kept
    std::chrono::milliseconds start_time;
};

// Starts the serve program for `file` on a free port, set in `port`; a port
// taken between the look-up and the bind is retried on another one. A child
// that fails for any other reason is returned after a test failure, so that
// its output can be read; nullptr when no free port was found.
inline std::unique_ptr<ChildProcess> start_serve_child(const ServeChildPlaces& places,
                                                       const std::string& file, std::uint16_t& port,
                                                       const std::vector<std::string>& extra) {
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        port = free_port();
        std::vector<std::string> args{file, "--port", std::to_string(port)};
        args.insert(args.end(), extra.begin(), extra.end());
        auto serve = std::make_unique<ChildProcess>(places.program, args, places.working_dir,
                                                    places.log_dir);
        if (serve->wait_for_output("Serving on port", places.start_time)) return serve;
        if (serve->errors().find("is already in use") == std::string::npos) {
            ADD_FAILURE() << "serve did not start: " << serve->errors();
            return serve;
        }
    }
    ADD_FAILURE() << "no free port found";
    return nullptr;
}

}  // namespace filesend::test_support
