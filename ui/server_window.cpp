#include "ui/server_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <utility>

namespace filesend {
namespace {

// The file system's bytes of a path and back.
std::string path_bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString path_text(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// Each item's local path, empty for an item that has none.
DroppedItems dropped_items(const QMimeData* data) {
    DroppedItems items;
    if (data == nullptr || !data->hasUrls()) return items;
    for (const QUrl& url : data->urls()) {
        items.push_back(url.isLocalFile() ? path_bytes(url.toLocalFile()) : std::string());
    }
    return items;
}

}  // namespace

ServerWindow::ServerWindow(WindowDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      refresh_timer_([this] { controller_.refresh_now(); }),
      controller_(*this, QCoreApplication::applicationName().toStdString()) {
    create_controls();
    connect_controls();
    controller_.refresh_now();
}

ServerWindow::~ServerWindow() = default;

void ServerWindow::connect_controls() {
    connect(browse_button_, &QPushButton::clicked, this,
            [this] { controller_.on_browse_clicked(); });
    connect(send_button_, &QPushButton::clicked, this, [this] { controller_.on_send_clicked(); });
    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { controller_.on_cancel_clicked(); });
    connect(exit_button_, &QPushButton::clicked, this, [this] { controller_.on_exit_clicked(); });
    connect(file_name_edit_, &QLineEdit::textChanged, this,
            [this](const QString& text) { controller_.on_file_name_edited(path_bytes(text)); });
    connect(port_edit_, &QLineEdit::textChanged, this,
            [this](const QString& text) { controller_.on_port_edited(text.toStdString()); });
}

QString ServerWindow::status_text() const { return status_label_->text(); }

QString ServerWindow::connect_address_text() const { return address_label_->text(); }

QString ServerWindow::receiver_count_text() const { return receivers_label_->text(); }

void ServerWindow::closeEvent(QCloseEvent* event) {
    if (controller_.on_close_requested()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void ServerWindow::show_state(const WindowState& state) {
    status_label_->setText(QString::fromStdString(state.status_text));
    progress_bar_->setRange(0, state.progress_max);
    progress_bar_->setValue(state.progress_position);
    receivers_label_->setText(QString::fromStdString(state.receivers_text));
    receivers_label_->setVisible(!state.receivers_text.empty());
    for (const ControlChange& change : control_changes(state.enabled, state.focus)) {
        QWidget* const widget = widget_of(change.control);
        switch (change.kind) {
            case ControlChange::Kind::enable:
                widget->setEnabled(true);
                break;
            case ControlChange::Kind::focus:
                // As Tab would move it, so that a box it lands on selects its text.
                widget->setFocus(Qt::TabFocusReason);
                break;
            case ControlChange::Kind::disable:
                widget->setEnabled(false);
                break;
        }
    }
}

void ServerWindow::show_where_to_connect(const WhereToConnect& where) {
    address_label_->setText(QString::fromStdString(where.address));
    address_label_->setToolTip(QString::fromStdString(where.every_address));
    address_label_->setVisible(!where.address.empty());
}

std::optional<Control> ServerWindow::focused_control() const {
    const QWidget* focused = focusWidget();
    for (const Control control :
         {Control::browse_button, Control::send_button, Control::cancel_button,
          Control::file_name_edit, Control::exit_button, Control::port_edit}) {
        if (widget_of(control) == focused) return control;
    }
    return std::nullopt;
}

QWidget* ServerWindow::widget_of(Control control) const {
    switch (control) {
        case Control::browse_button:
            return browse_button_;
        case Control::send_button:
            return send_button_;
        case Control::cancel_button:
            return cancel_button_;
        case Control::file_name_edit:
            return file_name_edit_;
        case Control::exit_button:
            return exit_button_;
        case Control::port_edit:
            return port_edit_;
    }
    return nullptr;
}

void ServerWindow::show_box(const Box& box) {
    const QString caption = QString::fromStdString(box.caption);
    const QString text = QString::fromStdString(box.text);
    if (box.icon == Box::Icon::error) {
        dialogs_.show_error(this, caption, text);
    } else {
        dialogs_.show_message(this, caption, text);
    }
}

std::optional<std::string> ServerWindow::choose_file(const std::string& start_path) {
    const std::optional<QString> chosen = dialogs_.choose_file(this, path_text(start_path));
    if (!chosen) return std::nullopt;
    return path_bytes(*chosen);
}

void ServerWindow::set_file_name_text(const std::string& text) {
    file_name_edit_->setText(path_text(text));
}

void ServerWindow::refresh_after(std::chrono::milliseconds delay) {
    refresh_timer_.call_after(delay);
}

void ServerWindow::close_window() { close(); }

void ServerWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (std::exchange(placed_on_screen_, true)) return;
    keep_inside_screen();
    // The frame's size may be known only once the window is up; look again.
    QTimer::singleShot(0, this, &ServerWindow::keep_inside_screen);
}

// At its described place the window may hang off a small or scaled screen:
// then it is moved, never shrunk, until all of it shows.
void ServerWindow::keep_inside_screen() {
    const QRect area = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    const PixelRect inside = moved_inside({frame.x(), frame.y(), frame.width(), frame.height()},
                                          {area.x(), area.y(), area.width(), area.height()});
    const QPoint shift(inside.left - frame.x(), inside.top - frame.y());
    if (!shift.isNull()) move(pos() + shift);
}

void ServerWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (controller_.accepts_drop(dropped_items(event->mimeData()))) event->acceptProposedAction();
}

void ServerWindow::dropEvent(QDropEvent* event) {
    if (controller_.on_files_dropped(dropped_items(event->mimeData()))) {
        event->acceptProposedAction();
    }
}

}  // namespace filesend
