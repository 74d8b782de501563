// Shows the receive window mid-transfer and saves a picture of it: a real
// receive, with the real worker, from the send window's service in this
// process on 127.0.0.1, whose chunks are paced to about 10 MiB/s so that the
// picture is taken while bytes arrive.
//   receive_screenshot OUTPUT.png [NAME [done]]
// (under X: see take_receive_screenshot.sh). NAME: the sent file's name;
// done: the picture is taken once the file is whole.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>

#include "controller/receive_worker.h"
#include "service/file_service.h"
#include "ui/application.h"
#include "ui/receive_window.h"

namespace filesend {
namespace {

constexpr qint64 kSize = 64 * 1024 * 1024;

// About 10 MiB/s: one chunk of 32 KiB each 3 ms.
class PacedChunks final : public ReceiverObserver {
public:
    void answered(ConnectionId, Request request) noexcept override {
        if (request == Request::chunk) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    void connected(ConnectionId, const std::string&) noexcept override {}
    void ended(ConnectionId, std::uint64_t, const std::string&) noexcept override {}
};

class NoDialogs final : public ReceiveDialogs {
public:
    std::size_t show_box(QWidget*, const ReceiveBox& box) override { return box.default_button; }
    std::optional<QString> choose_folder(QWidget*, const QString&) override { return std::nullopt; }
};

class NoDesktop final : public ReceiveDesktop {
public:
    bool show_in_folder(const QString&) override { return true; }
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
    if (argc < 2 || argc > 4 || (argc == 4 && std::string_view(argv[3]) != "done")) {
        std::fputs("usage: receive_screenshot OUTPUT.png [NAME [done]]\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString name =
        argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("holiday-video.mp4");
    const bool when_done = argc == 4;
    const QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Downloads"));
    QDir(home.path()).mkpath(QStringLiteral("Videos"));
    // The sender's file: sparse, so that it takes no disk.
    const QString sent = home.filePath(QStringLiteral("Videos/") + name);
    QFile file(sent);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(filesend::kSize)) return 1;
    file.close();
    filesend::PacedChunks paced;
    filesend::FileService service;
    service.set_receiver_observer(&paced);
    if (!service.arm(sent.toStdString())) return 1;
    service.start_on_any_port("127.0.0.1");

    filesend::NoDialogs dialogs;
    filesend::NoDesktop desktop;
    filesend::NoMemory memory;
    filesend::ReceiveWorker worker;
    filesend::ReceiveWindow window(
        {dialogs, desktop, worker, memory}, home.filePath(QStringLiteral("Downloads")),
        {.sender = filesend::SenderAddress{"127.0.0.1", service.port()}, .folder = std::nullopt});
    window.show();
    QTimer::singleShot(200, &window, [&window] {
        window.controller().on_receive_clicked();
        // The folder as a user's would read; the real one is a temporary copy.
        window.findChild<QLineEdit*>(QStringLiteral("folder_edit"))
            ->setText(QStringLiteral("/home/user/Downloads"));
    });
    int status = 0;
    const auto take = [&] {
        if (!window.grab().save(output)) status = 1;
        window.controller().on_cancel_clicked();
        QTimer::singleShot(300, &application, &QApplication::quit);
    };
    if (!when_done) {
        QTimer::singleShot(3500, &window, take);
    } else {
        // Once whole (at most 30 s), and a moment for the window to draw it.
        QTimer poll;
        int polls_left = 300;
        QObject::connect(&poll, &QTimer::timeout, &window, [&] {
            const bool whole = window.controller().stage() == filesend::ReceiveStage::done;
            if (!whole && --polls_left > 0) return;
            poll.stop();
            if (!whole) status = 1;
            QTimer::singleShot(200, &window, take);
        });
        poll.start(100);
        application.exec();
        return status;
    }
    application.exec();
    return status;
}
