/*
 * Turns a ReceiveBox into a modal QMessageBox and reports the user's choice as an index into the
 * box's own button list. A cancelled folder dialog becomes an empty optional. The desktop calls
 * try the session's services first and fall back to Qt when those return false.
 */
#include "ui/system_receive_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <vector>

#include "ui/desktop_bus.h"

namespace filesend {
namespace {

QMessageBox::Icon icon_of(ReceiveBox::Icon icon) {
    switch (icon) {
        case ReceiveBox::Icon::information:
            return QMessageBox::Information;
        case ReceiveBox::Icon::question:
            return QMessageBox::Question;
        case ReceiveBox::Icon::warning:
            return QMessageBox::Warning;
        case ReceiveBox::Icon::error:
            return QMessageBox::Critical;
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return QMessageBox::NoIcon;
}

}  // namespace

std::size_t SystemReceiveDialogs::show_box(QWidget* parent, const ReceiveBox& box) {
    QMessageBox message(icon_of(box.icon), QString::fromStdString(box.caption),
                        QString::fromStdString(box.text), QMessageBox::NoButton, parent);
    message.setTextFormat(Qt::PlainText);
    if (!box.details.empty()) message.setDetailedText(QString::fromStdString(box.details));
    // Kept in the order of box.buttons, so a position here is the index the caller gets back.
    std::vector<QPushButton*> buttons;
    for (const std::string& caption : box.buttons) {
        buttons.push_back(
            message.addButton(QString::fromStdString(caption), QMessageBox::ActionRole));
    }
    // at() throws std::out_of_range for an index with no button, which includes every index when
    // box.buttons is empty. The escape button is named because Qt cannot pick one itself among
    // several buttons that all have ActionRole.
    message.setDefaultButton(buttons.at(box.default_button));
    message.setEscapeButton(buttons.at(box.escape_button));
    message.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (message.clickedButton() == buttons[i]) return i;
    }
    return box.escape_button;
}

std::optional<QString> SystemReceiveDialogs::choose_folder(QWidget* parent,
                                                           const QString& start_folder) {
    const QString chosen = QFileDialog::getExistingDirectory(parent, QString(), start_folder);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

bool SystemReceiveDesktop::show_in_folder(const QString& file_path) {
    if (show_item_in_file_manager(file_path)) return true;
    // Opens the folder, not the file: "/home/a/b.bin" opens "/home/a". fromLocalFile keeps
    // characters such as '#' part of the path.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file_path).absolutePath()));
}

void SystemReceiveDesktop::notify(QWidget* window, const QString& summary, const QString& body) {
    if (send_desktop_notification(summary, body)) return;
    QApplication::alert(window);
}

}  // namespace filesend
