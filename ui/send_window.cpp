/*
 * Joins the send window's Qt widgets to its controller. Widget signals go to the controller as
 * plain C++ values, and the controller answers through the view overrides, which write to the
 * widgets, open dialogs or close the window. Paths cross this border in the file system's
 * encoding, other text as UTF-8. The widgets must be created before signals are connected or any
 * state is shown.
 */
#include "ui/send_window.h"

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
// Inverse of path_bytes. Paths must come back through here and not through fromStdString, which
// would read the bytes as UTF-8 whatever the file system's encoding is.
QString path_text(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

}  // namespace

// The base is constructed before controller_, so the refresh callback it receives must not run
// until the initialiser list is done. In the body, the controls come first because connecting
// needs their pointers. The initial port text is set before its signal is connected, so it does
// not reach on_port_edited. The closing refresh then brings the new widgets up to date.
SendWindow::SendWindow(WindowDialogs& dialogs, QWidget* parent)
    : ControlledWindow([this] { controller_.refresh_now(); }, path_bytes, parent),
      dialogs_(dialogs),
      controller_(*this, QCoreApplication::applicationName().toStdString()) {
    create_controls();
    connect_controls();
    controller_.refresh_now();
}

SendWindow::~SendWindow() = default;

// textChanged also fires when the program changes the text, so set_file_name_text comes back
// through on_file_name_edited. Passing this as the context ends the connections with the window.
void SendWindow::connect_controls() {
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

QString SendWindow::status_text() const { return status_label_->text(); }

QString SendWindow::connect_address_text() const { return address_label_->text(); }

QString SendWindow::receiver_count_text() const { return receivers_label_->text(); }

bool SendWindow::may_close() { return controller_.on_close_requested(); }

bool SendWindow::accepts_drop(const DroppedItems& items) const {
    return controller_.accepts_drop(items);
}

bool SendWindow::take_drop(const DroppedItems& items) {
    return controller_.on_files_dropped(items);
}

void SendWindow::show_state(const SendWindowState& state) {
    status_label_->setText(QString::fromStdString(state.status_text));
    show_progress(state.progress_position, state.progress_max);
    receivers_label_->setText(QString::fromStdString(state.receivers_text));
    // An empty text hides the label instead of leaving a blank one, which gives its room back to
    // the status text.
    receivers_label_->setVisible(!state.receivers_text.empty());
    apply_control_changes(control_changes(kSendControls, state.enabled, state.focus),
                          [this](SendPart control) { return widget_of(control); });
}

void SendWindow::show_where_to_connect(const WhereToConnect& where) {
    address_label_->setText(QString::fromStdString(where.address));
    // The label has room for one address; the tooltip carries the full list.
    address_label_->setToolTip(QString::fromStdString(where.every_address));
    address_label_->setVisible(!where.address.empty());
}

// focusWidget() is the child that has or would get the focus within this window, so the answer
// holds even while another window is active. Focus on something outside the tab order gives
// nullopt. Parts listed in tab_order need a real widget, since a null one would match when nothing
// has the focus.
std::optional<SendPart> SendWindow::focused_control() const {
    const QWidget* focused = focusWidget();
    for (const SendPart control : kSendControls.tab_order) {
        if (widget_of(control) == focused) return control;
    }
    return std::nullopt;
}

// Null means the part cannot take the focus. The switch has no default, so a compiler can warn
// when a new SendPart is not handled.
QWidget* SendWindow::widget_of(SendPart control) const {
    switch (control) {
        case SendPart::browse_button:
            return browse_button_;
        case SendPart::send_button:
            return send_button_;
        case SendPart::cancel_button:
            return cancel_button_;
        case SendPart::file_name_edit:
            return file_name_edit_;
        case SendPart::exit_button:
            return exit_button_;
        case SendPart::port_edit:
            return port_edit_;
        case SendPart::file_name_label:
        case SendPart::port_label:
        case SendPart::progress_bar:
        case SendPart::status_bar:
            break;  // takes no focus
    }
    return nullptr;
}

void SendWindow::show_box(const SendBox& box) {
    const QString caption = QString::fromStdString(box.caption);
    const QString text = QString::fromStdString(box.text);
    // Any icon other than error is shown as an ordinary message.
    if (box.icon == SendBox::Icon::error) {
        dialogs_.show_error(this, caption, text);
    } else {
        dialogs_.show_message(this, caption, text);
    }
}

// nullopt means that no file was chosen, which stays distinct from an empty path.
std::optional<std::string> SendWindow::choose_file(const std::string& start_path) {
    const std::optional<QString> chosen = dialogs_.choose_file(this, path_text(start_path));
    if (!chosen) return std::nullopt;
    return path_bytes(*chosen);
}

void SendWindow::set_file_name_text(const std::string& text) {
    file_name_edit_->setText(path_text(text));
}

void SendWindow::refresh_after(std::chrono::milliseconds delay) { ask_refresh_after(delay); }

// close() sends a close event that can be refused, so the window may still be open when this
// returns.
void SendWindow::close_window() { close(); }

}  // namespace filesend
