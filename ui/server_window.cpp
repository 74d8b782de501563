#include "ui/server_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <utility>

#include "core/port.h"
#include "core/status_texts.h"
#include "ui/dropped_file.h"
#include "ui/error_box_text.h"
#include "ui/where_to_connect.h"

namespace filesend {

ServerWindow::ServerWindow(WindowDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      browse_dialog_(dialogs),
      refresh_([this] { show_state(service_.display_state()); }) {
    create_controls();
    connect(browse_button_, &QPushButton::clicked, this, &ServerWindow::on_browse_clicked);
    connect(send_button_, &QPushButton::clicked, this, &ServerWindow::on_send_clicked);
    connect(cancel_button_, &QPushButton::clicked, this, &ServerWindow::on_cancel_clicked);
    connect(exit_button_, &QPushButton::clicked, this, &ServerWindow::on_exit_clicked);
    // Receivers read the name while the box may be edited: the service keeps
    // a copy, as the bytes the file system takes.
    connect(file_name_edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        service_.set_file_name_text(QFile::encodeName(text).toStdString());
    });
    service_.set_change_listener([this](const DisplayState&) { refresh_.request(); });
    service_.set_receiver_observer(&receiver_count_);
}

// The service's own destructor stops it and joins its threads first.
ServerWindow::~ServerWindow() = default;

void ServerWindow::on_browse_clicked() {
    run_handler([this] {
        if (const auto chosen = browse_dialog_.run(this)) file_name_edit_->setText(*chosen);
    });
}

void ServerWindow::on_send_clicked() {
    run_handler([this] {
        if (!service_.arm(QFile::encodeName(file_name_edit_->text()).toStdString())) {
            dialogs_.show_message(
                this, QCoreApplication::applicationName(),
                QString::fromUtf8(kFileMissingMessage.data(), std::ssize(kFileMissingMessage)));
            return;
        }
        service_.start(port_from_text(port_edit_->text().toStdString()));
    });
    show_where_to_connect();
}

void ServerWindow::on_cancel_clicked() {
    run_handler([this] { service_.cancel(); });
}

void ServerWindow::on_exit_clicked() { close(); }

bool ServerWindow::stop_service() {
    const bool stopped = run_handler([this] { service_.stop(); });
    show_where_to_connect();
    return stopped;
}

QString ServerWindow::status_text() const { return status_label_->text(); }

void ServerWindow::closeEvent(QCloseEvent* event) {
    if (stop_service()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void ServerWindow::show_state(const DisplayState& state) {
    status_label_->setText(QString::fromStdString(state.status_text));
    // Qt draws a busy animation for an empty range; an empty file shows an
    // empty bar instead.
    progress_bar_->setRange(0, std::max(state.progress_max, 1));
    progress_bar_->setValue(state.progress_position);
    const std::size_t receivers = service_.receiver_count();
    receivers_label_->setText(receivers == 0 ? QString()
                                             : QString::number(receivers) + QStringLiteral(" ↓"));
    receivers_label_->setVisible(receivers != 0);
    // Armed: only Cancel. Enabling before disabling lets the focus of a
    // button being disabled pass to one being enabled (Send to Cancel)
    // rather than skip it.
    const std::pair<QPushButton*, bool> buttons[] = {{browse_button_, !state.armed},
                                                     {send_button_, !state.armed},
                                                     {cancel_button_, state.armed},
                                                     {exit_button_, !state.armed}};
    for (const bool enabling : {true, false}) {
        for (const auto& [button, enabled] : buttons) {
            if (enabled == enabling) button->setEnabled(enabled);
        }
    }
}

// Where receivers connect changes only when the service starts or stops, so
// it is looked up then, not on every refresh.
void ServerWindow::show_where_to_connect() {
    if (!service_.listening()) {
        address_label_->clear();
        address_label_->setToolTip(QString());
        address_label_->hide();
        return;
    }
    const WhereToConnect where = where_to_connect(service_.connect_addresses(), service_.port());
    address_label_->setText(where.address);
    address_label_->setToolTip(where.every_address);
    address_label_->show();
}

QString ServerWindow::connect_address_text() const { return address_label_->text(); }

QString ServerWindow::receiver_count_text() const { return receivers_label_->text(); }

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
    QRect inside = frame;
    if (inside.right() > area.right()) inside.moveRight(area.right());
    if (inside.bottom() > area.bottom()) inside.moveBottom(area.bottom());
    if (inside.left() < area.left()) inside.moveLeft(area.left());
    if (inside.top() < area.top()) inside.moveTop(area.top());
    if (inside != frame) move(pos() + (inside.topLeft() - frame.topLeft()));
}

// A drop stands in for Browse, so it is taken only while Browse is enabled.
std::optional<QString> ServerWindow::acceptable_drop(const QMimeData* data) const {
    if (!browse_button_->isEnabled()) return std::nullopt;
    return dropped_file(data);
}

void ServerWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptable_drop(event->mimeData())) event->acceptProposedAction();
}

void ServerWindow::dropEvent(QDropEvent* event) {
    const std::optional<QString> path = acceptable_drop(event->mimeData());
    if (!path) return;
    browse_dialog_.remember(*path);
    file_name_edit_->setText(*path);
    event->acceptProposedAction();
}

void ServerWindow::show_error_box(const char* message) {
    dialogs_.show_error(this, QCoreApplication::applicationName(),
                        error_box_text(QString::fromUtf8(message)));
}

// An error ends the handler where it arose, keeps what was done before it,
// and is shown in the error box; none may leave into the event loop. What
// the handler changed shows at once, as one step.
template <typename Handler>
bool ServerWindow::run_handler(Handler&& handler) {
    try {
        handler();
        refresh_.refresh_now();
        return true;
    } catch (const std::exception& error) {  // every filesend::Error is one
        refresh_.refresh_now();
        show_error_box(error.what());
    }
    return false;
}

}  // namespace filesend
