// Shows the send window serving a file to one receiver on 127.0.0.1, or
// refusing one that its allow list leaves out, and saves a picture of it.
//   window_screenshot OUTPUT.png [refused]
// (under X, as take_receive_screenshot.sh runs receive_screenshot; the
// language follows FILESEND_LANGUAGE or the desktop).
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

#include "client/fetch_client.h"
#include "client/fetch_error.h"
#include "tests/support/ports.h"
#include "ui/application.h"
#include "ui/qt_translations.h"
#include "ui/send_window.h"

namespace filesend {
namespace {

constexpr qint64 kSize = 64 * 1024 * 1024;

class NoDialogs final : public WindowDialogs {
public:
    void show_message(QWidget*, const QString&, const QString&) override {}
    void show_error(QWidget*, const QString&, const QString&) override {}
    std::optional<QString> choose_file(QWidget*, const QString&) override { return std::nullopt; }
};

}  // namespace
}  // namespace filesend

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    filesend::set_up_application(application);
    filesend::install_qt_translations(application);
    if (argc < 2 || argc > 3 || (argc == 3 && std::string_view(argv[2]) != "refused")) {
        std::fputs("usage: window_screenshot OUTPUT.png [refused]\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const bool refused = argc == 3;
    const QTemporaryDir home;
    const QString sent = home.filePath(QStringLiteral("holiday-video.mp4"));
    QFile file(sent);
    // Sparse, so that it takes no disk.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(filesend::kSize)) return 1;
    file.close();

    filesend::NoDialogs dialogs;
    filesend::SendWindow window(dialogs);
    if (refused) window.controller().allow_only({filesend::Ipv4Range::from_text("10.0.0.0/8")});
    window.show();
    const std::uint16_t port = filesend::test_support::free_port();
    window.findChild<QLineEdit*>(QStringLiteral("file_name_edit"))->setText(sent);
    window.findChild<QLineEdit*>(QStringLiteral("port_edit"))->setText(QString::number(port));
    window.findChild<QPushButton*>(QStringLiteral("send_button"))->click();

    // The receiver stays connected, half of the file fetched (the bar counts
    // the chunks sent), until the picture is taken.
    std::optional<filesend::FetchClient> receiver;
    try {
        receiver.emplace("127.0.0.1", port, std::chrono::milliseconds(5000));
        receiver->begin();
        receiver->fetch(0, filesend::kSize / 2, 4, [](std::int64_t, std::span<const char>) {});
    } catch (const filesend::FetchError&) {
        if (!refused) return 1;
    }
    int status = 0;
    QTimer::singleShot(1000, &window, [&] {
        if (!window.grab().save(output)) status = 1;
        receiver.reset();
        window.controller().on_cancel_clicked();
        QTimer::singleShot(300, &application, &QApplication::quit);
    });
    application.exec();
    return status;
}
