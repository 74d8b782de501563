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
#include <string>

#include "tests/controller/sample_boxes.h"
#include "ui/application.h"
#include "ui/qt_translations.h"
#include "ui/system_receive_dialogs.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    filesend::set_up_application(application);
    filesend::install_qt_translations(application);
    const auto boxes = filesend::test_support::sample_boxes("filesend-receive");
    if (argc != 3 || boxes.count(argv[2]) == 0) {
        std::fprintf(stderr, "usage: box_screenshot OUTPUT.png %s\n",
                     filesend::test_support::kSampleBoxNames);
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
