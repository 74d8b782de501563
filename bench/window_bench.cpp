// How the window's thread fares while a pipelined client fetches 1 GiB at
// full speed from the window's own service: the longest delay of a 10 ms
// timer on that thread (against the same timer while nothing is fetched) and
// the widget refreshes per second. Runs offscreen.
//
//   window_bench [--runs N]    (N >= 5, default 5)

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <thread>

#include "bench/fetch_run.h"
#include "bench/proc_status.h"
#include "bench/stats.h"
#include "bench/test_file.h"
#include "tests/support/ports.h"
#include "tests/support/temp_dir.h"
#include "ui/send_window.h"
#include "ui/window_dialogs.h"

namespace filesend::bench {
namespace {

// 1,073,741,824 bytes; the report spells out "1 GiB" as text.
constexpr std::int64_t kFileSize = 1LL << 30;
constexpr int kPipelineDepth = 16;
constexpr int kTimerIntervalMs = 10;
constexpr int kLongestRunMs = 120000;  // a run that takes longer has failed

// No box may open during a benchmark: any box is a failure and is reported.
class BenchDialogs final : public WindowDialogs {
public:
    void show_message(QWidget*, const QString&, const QString& text) override { fail(text); }
    void show_error(QWidget*, const QString&, const QString& text) override { fail(text); }
    // Answers as if the user had chosen nothing. This one is not recorded as a failure.
    std::optional<QString> choose_file(QWidget*, const QString&) override { return std::nullopt; }

    const std::string& failure() const { return failure_; }

private:
    void fail(const QString& text) {
        // Keeps the first text only, since later boxes may merely follow from the first problem.
        // An empty string means that no box has opened, which is how run() tests it.
        if (failure_.empty()) failure_ = text.toStdString();
    }
    std::string failure_;
};

// A 10 ms timer on the window's thread; records the longest time between two
// of its ticks.
class TickWatch {
public:
    TickWatch() {
        // Qt's default coarse timers may fire some percent off the interval, which would blur the
        // delays measured here.
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kTimerIntervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    // Resets everything, so that one object can be started again. The clock starts before the
    // timer and last_ns_ is zero, so the wait for the first tick counts as a gap as well.
    void start() {
        longest_ms_ = 0;
        clock_.start();
        last_ns_ = 0;
        timer_.start();
    }
    void stop() { timer_.stop(); }
    double longest_ms() const { return longest_ms_; }

private:
    void tick() {
        const qint64 now = clock_.nsecsElapsed();
        // The gap includes the interval itself: ticks at 10, 20 and 58 ms give 38, and an
        // undisturbed timer reads about 10, not 0.
        longest_ms_ = std::max(longest_ms_, static_cast<double>(now - last_ns_) / 1e6);
        last_ns_ = now;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ns_ = 0;
    double longest_ms_ = 0;
};

struct WindowRun {
    FetchResult fetch;
    double longest_tick_ms = 0;
    double refreshes_per_second = 0;
};

// Runs the window's event loop until `done` holds or the time is up.
void run_event_loop_until(const std::atomic<bool>& done) {
    // A nested loop on the calling thread keeps the window's timers and painting going while the
    // caller waits. The flag is polled every 5 ms, so the client thread needs to touch no Qt
    // object, and its end is noticed up to about 5 ms late.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done.load()) loop.quit();
    });
    poll.start(5);
    // With the loop as context object, a shot still pending when this function returns is dropped
    // together with the loop.
    QTimer::singleShot(kLongestRunMs, &loop, &QEventLoop::quit);
    loop.exec();
}

WindowRun fetch_from_window(SendWindow& window, std::uint16_t port) {
    WindowRun run;
    TickWatch ticks;
    std::atomic<bool> done{false};
    // Written by the client thread and read only after it has been joined, so it needs no lock;
    // the same holds for run.fetch.
    std::exception_ptr failure;
    const std::uint64_t refreshes_before = window.refresh_count();
    Stopwatch clock;
    ticks.start();
    {
        // The inner block ends the jthread's life, and its destructor joins. Moving the reads of
        // run.fetch or failure into the block would make them race with the client.
        std::jthread client([&] {
            try {
                run.fetch = fetch_whole_file(port, kPipelineDepth, nullptr);
            } catch (const std::exception&) {
                failure = std::current_exception();
            }
            // Set after a failure as well, otherwise the event loop would run on until its time
            // limit.
            done.store(true);
        });
        run_event_loop_until(done);
    }
    const double seconds = clock.seconds();
    ticks.stop();
    // An exception must not leave the client thread, as that would terminate the process. It is
    // carried over and thrown again here, where main can report it.
    if (failure) std::rethrow_exception(failure);
    if (run.fetch.bytes != kFileSize) throw std::runtime_error("the fetch came back short");
    run.longest_tick_ms = ticks.longest_ms();
    // Refreshes are counted as a difference, so those before this fetch do not matter: 30 more in
    // 0.5 s make 60 per second.
    run.refreshes_per_second =
        static_cast<double>(window.refresh_count() - refreshes_before) / seconds;
    return run;
}

// The same timer while nothing is fetched, for as long as a fetch took.
double idle_longest_tick_ms(double seconds) {
    TickWatch ticks;
    std::atomic<bool> done{false};
    // 0.8 s becomes a wait of 800 ms. The flag and the event loop are the ones a fetch uses, so
    // the 5 ms poll weighs on both figures alike.
    QTimer::singleShot(static_cast<int>(seconds * 1000), [&] { done.store(true); });
    ticks.start();
    run_event_loop_until(done);
    ticks.stop();
    return ticks.longest_ms();
}

int run(int runs) {
    std::printf("host: %s\n", host_summary().c_str());
    test_support::TempDir dir;
    const auto file = dir.path() / "window.bin";
    make_test_file(file, kFileSize);

    // Declared before the window, so that it is destroyed after it.
    BenchDialogs dialogs;
    SendWindow window(dialogs);
    window.show();
    const std::uint16_t port = test_support::free_port();
    // The widgets are looked up by object name. These strings must match the names set in the
    // window, because findChild returns null for an unknown name and the result is used at once.
    window.findChild<QLineEdit*>(QStringLiteral("file_name_edit"))
        ->setText(QString::fromStdString(file.string()));
    window.findChild<QLineEdit*>(QStringLiteral("port_edit"))->setText(QString::number(port));
    // click() runs the connected slots before it returns, which lets the two checks below look at
    // the outcome right away.
    window.findChild<QPushButton*>(QStringLiteral("send_button"))->click();
    if (!dialogs.failure().empty()) throw std::runtime_error("Send failed: " + dialogs.failure());
    if (!window.service().listening())
        throw std::runtime_error("the window's service is not listening");

    fetch_from_window(window, port);  // warm-up
    Samples rate, stall, idle_stall, refreshes;
    for (int i = 0; i < runs; ++i) {
        const WindowRun fetched = fetch_from_window(window, port);
        rate.add(mib_per_second(fetched.fetch.bytes, fetched.fetch.seconds));
        stall.add(fetched.longest_tick_ms);
        refreshes.add(fetched.refreshes_per_second);
        // Each idle measurement follows its fetch directly and lasts as long as the client's
        // transfer took, so both see the machine in a similar state and have a similar number of
        // ticks.
        idle_stall.add(idle_longest_tick_ms(fetched.fetch.seconds));
    }
    // Boxes that opened during the fetches are caught here, before any figure is printed.
    if (!dialogs.failure().empty()) throw std::runtime_error("a box opened: " + dialogs.failure());
    std::printf("window: pipelined fetch (%d) of 1 GiB: %.0f MiB/s\n", kPipelineDepth,
                rate.median());
    // The target applies to the worst run, not to the median; the idle figures show how much delay
    // the machine causes by itself.
    std::printf(
        "window: longest time between two ticks of a %d ms timer: %.1f ms median, %.1f ms worst "
        "run (idle window: %.1f ms median, %.1f ms worst)  target <= 50 ms %s\n",
        kTimerIntervalMs, stall.median(), stall.max(), idle_stall.median(), idle_stall.max(),
        stall.max() <= 50.0 ? "met" : "MISSED");
    std::printf("window: refreshes per second: %.1f median, %.1f most  target <= 60 %s\n",
                refreshes.median(), refreshes.max(), refreshes.max() <= 60.0 ? "met" : "MISSED");
    std::printf("host afterwards: %s\n", host_summary().c_str());
    return 0;
}

}  // namespace
}  // namespace filesend::bench

int main(int argc, char** argv) {
    int runs = 5;
    if (argc == 3 && std::string(argv[1]) == "--runs") runs = std::atoi(argv[2]);
    // A lone argument is refused, be it "--runs" without its number or anything else, and so is a
    // count below five.
    if (argc == 2 || argc > 3 || runs < 5) {
        std::fprintf(stderr, "usage: window_bench [--runs N (>= 5)]\n");
        return 2;
    }
    // Has to come before the QApplication, which picks its platform plugin when it is constructed.
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    try {
        return filesend::bench::run(runs);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "window_bench: %s\n", failure.what());
        return 1;
    }
}
