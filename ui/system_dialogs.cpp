#include "ui/system_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

namespace filesend {
namespace {

// A dialog is placed over its parent window; the message box belongs in the
// middle of the screen. Its size is only known once it is laid out and shown.
void centre_on_screen_when_shown(QWidget& box) {
    QTimer::singleShot(0, &box, [&box] {
        const QRect screen = box.screen()->availableGeometry();
        box.move(box.pos() + screen.center() - box.frameGeometry().center());
    });
}

}  // namespace

void SystemDialogs::show_message(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    centre_on_screen_when_shown(box);
    box.exec();
}

void SystemDialogs::show_error(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<QString> SystemDialogs::choose_file(QWidget* parent, const QString& start_path) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile: a typed name that does not exist is returned unchanged.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!start_path.isEmpty()) {
        const QFileInfo last(start_path);
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.front();
}

}  // namespace filesend
