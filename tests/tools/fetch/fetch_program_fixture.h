#pragma once
// Running filesend-fetch as a process against scripted (often hostile)
// servers on 127.0.0.1, each run in a folder of its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/unique_fd.h"
#include "names/printable_text.h"
#include "tests/support/child_process.h"
#include "tests/support/contains.h"
#include "tests/support/scripted_server.h"
#include "tests/support/sha256.h"
#include "tests/support/temp_dir.h"

namespace filesend::fetch_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::contains;
using test_support::file_server_script;
using test_support::pattern_bytes;
using test_support::ScriptedServer;
using test_support::sha256_of;
using test_support::TempDir;

inline constexpr auto kFetchTime = 60s;

inline void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every entry of a folder: a link as "-> target", a file as its length and a
// hash of its bytes (short enough to print when two differ). Two
// equal snapshots mean nothing in the folder was created, removed or written.
inline std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink()) {
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            const std::string bytes = test_support::read_file(entry.path());
            entries[name] = std::to_string(bytes.size()) + " bytes, hash " +
                            std::to_string(std::hash<std::string>{}(bytes));
        } else {
            entries[name] = "(folder)";
        }
    }
    return entries;
}

struct FetchRun {
    int exit_code = -1;
    std::string output;
    std::string errors;
};

// A shell script for start_fetch_in_shell in which no file of the fetch may
// grow past `blocks` of 512 bytes, as on a full disk. Its messages pass
// through a pipe, which the limit does not cover, and "exit N" follows them.
inline std::string limited_fetch_script(int blocks) {
    return "trap '' XFSZ; { (ulimit -f " + std::to_string(blocks) +
           "; exec \"$0\" \"$@\"); echo \"exit $?\"; } 2>&1 | cat >&2";
}

class FetchProgram : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(work_);
        fs::create_directory(logs_);
    }

    std::unique_ptr<ChildProcess> start_fetch(std::uint16_t port, std::vector<std::string> extra,
                                              std::vector<std::string> timeout = {"--timeout",
                                                                                  "10"}) {
        std::vector<std::string> args{"127.0.0.1", "--port", std::to_string(port)};
        args.insert(args.end(), timeout.begin(), timeout.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<ChildProcess>(FILESEND_FETCH_PATH, args, work_, logs_);
    }

    static FetchRun finish(ChildProcess& fetch, std::chrono::milliseconds within = kFetchTime) {
        const auto exit_code = fetch.wait_for_exit(within);
        EXPECT_TRUE(exit_code.has_value()) << "fetch did not end in time";
        return {exit_code.value_or(-1), fetch.output(), fetch.errors()};
    }

    // The fetch started by /bin/sh running `script`, in which the fetch with
    // its arguments is "$0" "$@" (for instance: exec "$0" "$@" 2>&-).
    std::unique_ptr<ChildProcess> start_fetch_in_shell(std::uint16_t port,
                                                       std::vector<std::string> extra,
                                                       const std::string& script) {
        std::vector<std::string> args{"-c",        script,   FILESEND_FETCH_PATH,
                                      "127.0.0.1", "--port", std::to_string(port),
                                      "--timeout", "10"};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<ChildProcess>("/bin/sh", args, work_, logs_);
    }

    FetchRun run_fetch(std::uint16_t port, std::vector<std::string> extra = {}) {
        return finish(*start_fetch(port, std::move(extra)));
    }

    // A fetch of `content` named `name` that the server breaks off after
    // `stop_after` bytes, leaving a part behind. The fetch's second
    // connection, asking whether the sender can still give the file, gets
    // its chunk.
    void fetch_partly(const std::string& name, const std::string& content,
                      std::int64_t stop_after) {
        ScriptedServer server(file_server_script(name, content, stop_after),
                              ScriptedServer::kTimeout, 2);
        const FetchRun run = run_fetch(server.port(), {"--depth", "1"});
        ASSERT_EQ(run.exit_code, 1) << run.errors;
    }

    TempDir temp_;
    const fs::path work_ = temp_.path() / "work";
    const fs::path logs_ = temp_.path() / "logs";
};

}  // namespace filesend::fetch_test
