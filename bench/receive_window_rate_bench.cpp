// The receive window's rate against filesend-fetch's: the same file from the
// same sender (the real service in this process), in the same run, taking
// turns, with the page cache warm. The window's side is the receive
// controller with its worker, driven as a window drives it: Receive pressed
// on this thread, which then draws each refresh the controller asks for once
// its delay is over, as a window's event loop does. filesend-fetch runs as
// the program a user starts, from its start to its exit.
//
//   receive_window_rate_bench [--rounds N] [--mib M]   (N >= 5, default 5; M default 1024)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/stats.h"
#include "bench/test_file.h"
#include "controller/receive_controller.h"
#include "controller/receive_view.h"
#include "controller/receive_worker.h"
#include "service/file_service.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace filesend::bench {
namespace {

using namespace std::chrono_literals;

constexpr auto kLongestRun = 120s;  // a receive that takes longer has failed

// The window: what the controller shows is taken in, refreshes are drawn on
// the thread that runs it when their delay is over, and any box is a failure.
class PacedView final : public ReceiveView {
public:
    void show_state(const ReceiveWindowState& state) override { stage_ = state.stage; }
    std::optional<ReceivePart> focused_control() const override { return std::nullopt; }
    std::size_t show_box(const ReceiveBox& box) override {
        if (failure_.empty()) failure_ = box.text;
        return box.escape_button;
    }
    std::optional<std::string> choose_folder(const std::string&) override { return std::nullopt; }
    void set_host_text(const std::string&) override {}
    void set_port_text(const std::string&) override {}
    void set_folder_text(const std::string&) override {}
    void set_recent_senders(const std::vector<std::string>&) override {}
    void copy_to_clipboard(const std::string&) override {}
    bool show_in_folder(const std::string&) override { return true; }
    bool is_in_front() const override { return true; }
    void notify(const ReceiveNotice&) override {}
    void close_window() override {}
    // Any thread.
    void refresh_after(std::chrono::milliseconds delay) override {
        const std::lock_guard lock(mutex_);
        due_ = std::min(due_, std::chrono::steady_clock::now() + delay);
        woken_.notify_one();
    }

    // The window's event loop until the receive has ended; throws when it
    // fails or takes too long.
    void run_until_ended(ReceiveController& controller) {
        const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
        while (controller.stage() == ReceiveStage::receiving ||
               controller.stage() == ReceiveStage::stopping) {
            {
                std::unique_lock lock(mutex_);
                while (std::chrono::steady_clock::now() < due_) {
                    if (std::chrono::steady_clock::now() >= deadline) {
                        throw std::runtime_error("the window's receive took too long");
                    }
                    woken_.wait_until(lock, std::min(due_, deadline));
                }
                due_ = std::chrono::steady_clock::time_point::max();
            }
            controller.refresh_now();
        }
        if (!failure_.empty()) throw std::runtime_error("the window showed a box: " + failure_);
        if (stage_ != ReceiveStage::done) throw std::runtime_error("the window's receive failed");
    }

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    std::chrono::steady_clock::time_point due_ = std::chrono::steady_clock::time_point::max();
    ReceiveStage stage_ = ReceiveStage::ready;
    std::string failure_;
};

class NoMemory final : public ReceiveMemory {
public:
    std::optional<std::string> folder() const override { return std::nullopt; }
    void remember_folder(const std::string&) override {}
    std::vector<std::string> senders() const override { return {}; }
    void remember_senders(const std::vector<std::string>&) override {}
};

// Seconds from Receive pressed to the window showing the whole file.
double window_receive(std::uint16_t port, const std::filesystem::path& folder) {
    PacedView view;
    NoMemory memory;
    ReceiveWorker worker;
    ReceiveController controller(view, worker, memory, "receive_window_rate_bench",
                                 folder.string());
    controller.start({});
    controller.on_host_edited("127.0.0.1");
    controller.on_port_edited(std::to_string(port));
    controller.on_folder_edited(folder.string());
    const Stopwatch took;
    controller.on_receive_clicked();
    view.run_until_ended(controller);
    return took.seconds();
}

// Seconds from filesend-fetch's start to its exit.
double program_fetch(std::uint16_t port, const std::filesystem::path& folder) {
    const std::string port_text = std::to_string(port);
    const std::string output = folder.string();
    std::vector<std::string> args{FILESEND_FETCH_PATH, "127.0.0.1", "--port",
                                  port_text,           "--output",  output};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const Stopwatch took;
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("filesend-fetch cannot be started");
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = took.seconds();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("filesend-fetch failed");
    }
    return seconds;
}

struct Options {
    int rounds = 5;
    std::int64_t mib = 1024;
};

std::optional<Options> read_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) return std::nullopt;
        const std::string name = argv[i];
        const long long value = std::atoll(argv[i + 1]);
        if (name == "--rounds" && value >= 5) {
            options.rounds = static_cast<int>(value);
        } else if (name == "--mib" && value > 0) {
            options.mib = value;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

int run(const Options& options) {
    const std::int64_t size = options.mib * 1024 * 1024;
    test_support::TempDir temp;
    const std::filesystem::path served = temp.path() / "served.bin";
    make_test_file(served, size);
    // As filesend-serve serves: an END leaves the file offered to the next.
    FileService sender(OnEnd::keep_serving);
    if (!sender.arm(served.string())) throw std::runtime_error("cannot arm the file");
    sender.start_on_any_port();
    const std::filesystem::path folder = temp.path() / "received";
    std::filesystem::create_directory(folder);

    Samples window_rates;
    Samples fetch_rates;
    const auto receive = [&](bool window) {
        const double seconds =
            window ? window_receive(sender.port(), folder) : program_fetch(sender.port(), folder);
        if (std::filesystem::file_size(folder / "served.bin") !=
            static_cast<std::uintmax_t>(size)) {
            throw std::runtime_error("the received file is not whole");
        }
        std::filesystem::remove(folder / "served.bin");
        const double rate = mib_per_second(size, seconds);
        (window ? window_rates : fetch_rates).add(rate);
        std::printf("round: %-6s %8.1f MiB/s  (%.3f s)\n", window ? "window" : "fetch", rate,
                    seconds);
        std::fflush(stdout);
    };
    for (int round = 0; round < options.rounds; ++round) {
        // Each goes first in every other round, so neither always finds
        // the machine as the other left it.
        const bool window_first = round % 2 == 1;
        receive(window_first);
        receive(!window_first);
    }
    std::printf("file: %lld MiB, %d rounds each\n", static_cast<long long>(options.mib),
                options.rounds);
    std::printf("filesend-fetch: median %.1f MiB/s (%.1f .. %.1f)\n", fetch_rates.median(),
                fetch_rates.min(), fetch_rates.max());
    std::printf("receive window: median %.1f MiB/s (%.1f .. %.1f)\n", window_rates.median(),
                window_rates.min(), window_rates.max());
    std::printf("window / fetch: %.3f (goal >= 0.95)\n",
                window_rates.median() / fetch_rates.median());
    return EXIT_SUCCESS;
}

}  // namespace
}  // namespace filesend::bench

int main(int argc, char** argv) {
    using namespace filesend::bench;
    return bench_main("receive_window_rate_bench", "[--rounds N (>= 5)] [--mib M]",
                      read_options(argc, argv), run);
}
