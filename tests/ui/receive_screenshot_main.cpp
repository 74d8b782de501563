// Shows the receive window mid-transfer and saves a picture of it: a run
// played on a thread of its own reports a file coming in at about 11 MiB/s,
// as the receiving library would, and holds until the window stops it.
//   receive_screenshot OUTPUT.png   (under X: see take_receive_screenshot.sh)
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "ui/application.h"
#include "ui/receive_window.h"

namespace filesend {
namespace {

constexpr std::int64_t kSize = 300000000;
constexpr std::int64_t kShownDone = 185991168;

class ProgressRunner final : public ReceiveRunner {
public:
    ~ProgressRunner() override {
        stop();
        join();
    }
    void start(const ReceiveRequest&, ReceiveEvents& events) override {
        thread_ = std::thread([this, &events] { run(events); });
    }
    void stop() override {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        stopped_.notify_all();
    }
    void join() override {
        if (thread_.joinable()) thread_.join();
    }

private:
    void run(ReceiveEvents& events) {
        ReceiveProgress progress;
        events.on_progress(progress);  // connecting
        progress.phase = ReceivePhase::receiving;
        progress.name = "holiday-video.mp4";
        progress.size = kSize;
        constexpr int kSteps = 40;
        constexpr std::int64_t kStart = kShownDone - 20 * 11 * 1024 * 1024 / 10;
        for (int step = 0; step <= kSteps; ++step) {
            progress.done = kStart + (kShownDone - kStart) * step / kSteps;
            events.on_progress(progress);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::unique_lock lock(mutex_);
        stopped_.wait(lock, [this] { return stop_; });
        events.on_failed(ReceiveFailure(ReceiveFailureKind::stopped, "Stopped"));
    }

    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread thread_;
};

class NoDialogs final : public ReceiveDialogs {
public:
    std::size_t show_box(QWidget*, const ReceiveBox& box) override { return box.default_button; }
    std::optional<QString> choose_folder(QWidget*, const QString&) override { return std::nullopt; }
};

class NoDesktop final : public ReceiveDesktop {
public:
    void show_in_folder(const QString&) override {}
    void notify(QWidget*, const QString&, const QString&) override {}
};

class NoMemory final : public ReceiveMemory {
public:
    std::optional<std::string> folder() const override { return std::nullopt; }
    void remember_folder(const std::string&) override {}
    std::vector<std::string> senders() const override { return {}; }
    void remember_senders(const std::vector<std::string>&) override {}
};

}  // namespace
}  // namespace filesend

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    filesend::set_up_application(application);
    if (argc != 2) {
        std::fputs("usage: receive_screenshot OUTPUT.png\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Downloads"));
    filesend::NoDialogs dialogs;
    filesend::NoDesktop desktop;
    filesend::NoMemory memory;
    filesend::ProgressRunner runner;
    filesend::ReceiveWindow window(
        {dialogs, desktop, runner, memory}, home.filePath(QStringLiteral("Downloads")),
        {.sender = filesend::SenderAddress{"192.0.2.2", std::nullopt}, .folder = std::nullopt});
    window.show();
    QTimer::singleShot(200, &window, [&window] {
        window.controller().on_receive_clicked();
        // The folder as a user's would read; the real one is a temporary copy.
        window.findChild<QLineEdit*>(QStringLiteral("folder_edit"))
            ->setText(QStringLiteral("/home/user/Downloads"));
    });
    int status = 0;
    QTimer::singleShot(3500, &window, [&] {
        if (!window.grab().save(output)) status = 1;
        window.controller().on_cancel_clicked();
        QTimer::singleShot(300, &application, &QApplication::quit);
    });
    application.exec();
    return status;
}
