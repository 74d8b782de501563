#pragma once
// A transfer with its protocol handler and a recorder of what it shows, as
// the window wires them.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/protocol_handler.h"
#include "core/transfer.h"
#include "tests/support/memory_connection.h"
#include "tests/support/state_recorder.h"
#include "tests/support/temp_dir.h"

namespace filesend {

// What a failing call left: its kind and text, or "none" when it did not fail.
struct Failure {
    std::string kind = "none";
    std::string text;
};

template <typename Call>
Failure failure_of(Call&& call) {
    try {
        std::forward<Call>(call)();
    } catch (const Error& error) {
        return Failure{error.kind(), error.what()};
    }
    return Failure{};
}

class TransferFixture : public ::testing::Test {
protected:
    // Arms a pattern file of `size` bytes named `name`, as Send would.
    std::string arm_pattern_file(const std::string& name, std::size_t size) {
        armed_path_ = dir.write_pattern_file(name, size);
        EXPECT_TRUE(transfer.arm(armed_path_));
        return armed_path_;
    }

    // Answers the connection's next line.
    Request answer(Connection& connection) { return handler.serve_request(connection); }

    // What BEGIN is answered with once the file armed last is armed again
    // from a file-name box holding box_text (which need name no file here).
    std::vector<std::string> begin_answer(const std::string& box_text) {
        transfer.cancel();
        EXPECT_TRUE(transfer.arm(armed_path_, box_text));
        MemoryConnection connection("BEGIN\n");
        answer(connection);
        return connection.writes();
    }

    test_support::TempDir dir;
    Transfer transfer;
    StateRecorder shown{transfer};
    ProtocolHandler handler{transfer, OnEnd::release_file};

private:
    std::string armed_path_;
};

}  // namespace filesend
