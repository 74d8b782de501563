/*
 * Sits between the server window's widgets and its controller and makes no decisions of its own.
 * Clicks, edits, drops and close requests are forwarded to the controller, which calls back with
 * states, boxes and file requests to show. Text is converted on the way: paths with the file
 * system's encoding, everything else as UTF-8. Widget pointers are used without null checks, so
 * the controls must be created before anything is shown.
 */
#include "ui/server_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/control_changes.h"

namespace filesend {
namespace {

// The file system's bytes of a path and back.
std::string path_bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
// Decodes what path_bytes encoded. Using the matching Qt pair lets a name survive the trip from
// box to controller and back, even where the file system's encoding is not UTF-8.
QString path_text(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

}  // namespace

// The callback given to the base uses controller_, which does not exist until the base is built,
// so it may run only after that. The body's order matters too: create the widgets, connect them,
// then refresh. Connecting last keeps the port box's initial text from being reported as an edit.
ServerWindow::ServerWindow(WindowDialogs& dialogs, QWidget* parent)
    : ControlledWindow([this] { controller_.refresh_now(); }, path_bytes, parent),
      dialogs_(dialogs),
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
    // This signal reports typed and programmatic changes alike, but not a setText that leaves the
    // text as it was.
    connect(file_name_edit_, &QLineEdit::textChanged, this,
            [this](const QString& text) { controller_.on_file_name_edited(path_bytes(text)); });
    connect(port_edit_, &QLineEdit::textChanged, this,
            [this](const QString& text) { controller_.on_port_edited(text.toStdString()); });
}

QString ServerWindow::status_text() const { return status_label_->text(); }

QString ServerWindow::connect_address_text() const { return address_label_->text(); }

QString ServerWindow::receiver_count_text() const { return receivers_label_->text(); }

bool ServerWindow::may_close() { return controller_.on_close_requested(); }

bool ServerWindow::accepts_drop(const DroppedItems& items) const {
    return controller_.accepts_drop(items);
}

bool ServerWindow::take_drop(const DroppedItems& items) {
    return controller_.on_files_dropped(items);
}

// Writes the whole state on each call and keeps no copy of it. A receivers_text such as "2 ↓"
// shows its label, and an empty one hides it.
void ServerWindow::show_state(const WindowState& state) {
    status_label_->setText(QString::fromStdString(state.status_text));
    show_progress(state.progress_position, state.progress_max);
    receivers_label_->setText(QString::fromStdString(state.receivers_text));
    receivers_label_->setVisible(!state.receivers_text.empty());
    // The wanted enabled flags and focus are first turned into a set of changes; the lambda then
    // supplies the widget for each part, so the controller's side never handles Qt pointers.
    apply_control_changes(control_changes(kSendControls, state.enabled, state.focus),
                          [this](Part control) { return widget_of(control); });
}

void ServerWindow::show_where_to_connect(const WhereToConnect& where) {
    address_label_->setText(QString::fromStdString(where.address));
    address_label_->setToolTip(QString::fromStdString(where.every_address));
    // Hidden while there is no address, so the label takes no width from the status text.
    address_label_->setVisible(!where.address.empty());
}

// Walks the tab order and compares widgets, the reverse of widget_of. A focused widget that is not
// in that order, such as the selectable address label, yields nullopt.
std::optional<Part> ServerWindow::focused_control() const {
    const QWidget* focused = focusWidget();
    for (const Part control : kSendControls.tab_order) {
        if (widget_of(control) == focused) return control;
    }
    return std::nullopt;
}

// Labels and bars are listed explicitly and give null, so callers must be ready for that if they
// pass such a part. A new focusable control needs a case here as well as an entry in the tab
// order.
QWidget* ServerWindow::widget_of(Part control) const {
    switch (control) {
        case Part::browse_button:
            return browse_button_;
        case Part::send_button:
            return send_button_;
        case Part::cancel_button:
            return cancel_button_;
        case Part::file_name_edit:
            return file_name_edit_;
        case Part::exit_button:
            return exit_button_;
        case Part::port_edit:
            return port_edit_;
        case Part::file_name_label:
        case Part::port_label:
        case Part::progress_bar:
        case Part::status_bar:
            break;  // takes no focus
    }
    return nullptr;
}

// The window is passed as the first argument so that the dialogs know which window they belong to.
void ServerWindow::show_box(const Box& box) {
    const QString caption = QString::fromStdString(box.caption);
    const QString text = QString::fromStdString(box.text);
    if (box.icon == Box::Icon::error) {
        dialogs_.show_error(this, caption, text);
    } else {
        dialogs_.show_message(this, caption, text);
    }
}

// The start path is decoded for the dialog and the choice encoded again, so the caller deals only
// in file system bytes. A dismissed dialog returns nullopt, not an empty string.
std::optional<std::string> ServerWindow::choose_file(const std::string& start_path) {
    const std::optional<QString> chosen = dialogs_.choose_file(this, path_text(start_path));
    if (!chosen) return std::nullopt;
    return path_bytes(*chosen);
}

// Changing the box emits textChanged, so the controller hears of its own change through
// on_file_name_edited before this returns.
void ServerWindow::set_file_name_text(const std::string& text) {
    file_name_edit_->setText(path_text(text));
}

void ServerWindow::refresh_after(std::chrono::milliseconds delay) { ask_refresh_after(delay); }

// Goes through the normal close event, which can still be turned down; the result of close() is
// not passed on.
void ServerWindow::close_window() { close(); }

}  // namespace filesend
