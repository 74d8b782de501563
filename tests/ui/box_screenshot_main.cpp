// Shows one of the receive window's main boxes, made by its controller's
// texts from sample data, and saves a picture of it.
//   box_screenshot OUTPUT.png existing|continue|disk-full|sender-gone|done
// (under X, as take_receive_screenshot.sh runs receive_screenshot; the
// language follows FILESEND_LANGUAGE or the desktop).
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <map>
#include <string>

#include "controller/receive_texts.h"
#include "ui/application.h"
#include "ui/qt_translations.h"
#include "ui/system_receive_dialogs.h"

namespace filesend {
namespace {

const std::string kCaption = "filesend-receive";
const std::string kSender = "192.168.1.20:9925";

std::map<std::string, ReceiveBox> sample_boxes() {
    const std::filesystem::path folder = "/home/user/Downloads";
    const FoundPart part{.path = folder / "holiday-video.mp4.part",
                         .length = 40 << 20,
                         .size = 64 << 20,
                         .sender = FoundPart::Sender::this_one};
    ReceiveResult result;
    result.name = "CON_.txt";
    result.offered_name = "CON.txt";
    result.name_changes = {"\"CON\" names a device on Windows, so \"_\" was added."};
    return {
        {"existing",
         existing_file_box(
             {.path = folder / "holiday-video.mp4", .shown_name = "holiday-video.mp4"}, kCaption)},
        {"continue", part_found_box(part, kCaption)},
        {"disk-full",
         failure_box(ReceiveFailure(ReceiveFailureKind::disk_full,
                                    "Cannot write holiday-video.mp4.part at offset 41943040: No "
                                    "space left on device",
                                    part),
                     kSender, kCaption)},
        {"sender-gone",
         failure_box(ReceiveFailure(ReceiveFailureKind::sender_went_away,
                                    "The connection ended at offset 41943040: 0 of 32768 bytes of "
                                    "that chunk came",
                                    part),
                     kSender, kCaption)},
        {"done", *name_changed_box(result, kCaption)},
    };
}

}  // namespace
}  // namespace filesend

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    filesend::set_up_application(application);
    filesend::install_qt_translations(application);
    const auto boxes = filesend::sample_boxes();
    if (argc != 3 || boxes.count(argv[2]) == 0) {
        std::fputs(
            "usage: box_screenshot OUTPUT.png existing|continue|disk-full|sender-gone|done\n",
            stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    bool saved = false;
    // Once the box is open and drawn: its details unfolded, then the picture.
    QTimer::singleShot(500, &application, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return QApplication::exit(1);
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::ActionRole &&
                button->text().contains(QStringLiteral("..."))) {
                button->click();
            }
        }
        QTimer::singleShot(300, box, [&, box] {
            saved = box->grab().save(output);
            box->reject();
        });
    });
    filesend::SystemReceiveDialogs().show_box(nullptr, boxes.at(argv[2]));
    return saved ? 0 : 1;
}
