// The window, shown offscreen and left alone, for bench/idle_wakeups.sh to
// count its threads' wake-ups: idle before Send, then idle again after a
// Send that the program presses itself at a given time, serving FILE on PORT.
//
//   idle_window FILE PORT SEND_AFTER_MS

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "ui/send_window.h"
#include "ui/window_dialogs.h"

namespace filesend::bench {
namespace {

// A box would mean that Send failed: say so and end.
class ExitOnBoxDialogs final : public WindowDialogs {
public:
    void show_message(QWidget*, const QString&, const QString& text) override { fail(text); }
    void show_error(QWidget*, const QString&, const QString& text) override { fail(text); }
    std::optional<QString> choose_file(QWidget*, const QString&) override { return std::nullopt; }

private:
    static void fail(const QString& text) {
        std::fprintf(stderr, "idle_window: a box opened: %s\n", text.toStdString().c_str());
        std::exit(EXIT_FAILURE);
    }
};

}  // namespace
}  // namespace filesend::bench

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: idle_window FILE PORT SEND_AFTER_MS\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    filesend::bench::ExitOnBoxDialogs dialogs;
    filesend::SendWindow window(dialogs);
    window.findChild<QLineEdit*>(QStringLiteral("file_name_edit"))
        ->setText(QString::fromLocal8Bit(argv[1]));
    window.findChild<QLineEdit*>(QStringLiteral("port_edit"))
        ->setText(QString::fromLocal8Bit(argv[2]));
    window.show();
    QTimer::singleShot(std::atoi(argv[3]), &window, [&window] {
        window.findChild<QPushButton*>(QStringLiteral("send_button"))->click();
        std::printf("sent\n");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
