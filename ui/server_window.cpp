#include "ui/server_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>
#include <exception>
#include <utility>

#include "core/port.h"
#include "ui/error_box_text.h"

namespace filesend {

ServerWindow::ServerWindow(WindowDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      browse_dialog_(dialogs),
      display_(*this),
      transfer_(display_),
      handler_(transfer_, display_, *this) {
    create_controls();
    connect(browse_button_, &QPushButton::clicked, this, &ServerWindow::on_browse_clicked);
    connect(send_button_, &QPushButton::clicked, this, &ServerWindow::on_send_clicked);
    connect(cancel_button_, &QPushButton::clicked, this, &ServerWindow::on_cancel_clicked);
    connect(exit_button_, &QPushButton::clicked, this, &ServerWindow::on_exit_clicked);
    connect(file_name_edit_, &QLineEdit::textChanged, this,
            [this](const QString& text) { display_.set_file_name(text); });
    server_.set_request_handler(
        [this](Connection& connection) { serve_request(connection); });
}

// The service's own destructor stops it and joins its threads first.
ServerWindow::~ServerWindow() = default;

std::string ServerWindow::file_name_text() const { return display_.file_name(); }

void ServerWindow::press_cancel() { transfer_.cancel(); }

void ServerWindow::on_browse_clicked() {
    run_handler([this] {
        if (const auto chosen = browse_dialog_.run(this)) file_name_edit_->setText(*chosen);
    });
}

void ServerWindow::on_exit_clicked() { close(); }

void ServerWindow::on_send_clicked() {
    run_handler([this] {
        if (!transfer_.arm(display_.file_name())) return;
        const std::int32_t port = port_from_text(port_edit_->text().toStdString());
        server_.set_default_port(checked_port(port));
        if (!server_.active()) server_.set_active(true);
    });
}

void ServerWindow::on_cancel_clicked() {
    run_handler([this] { transfer_.cancel(); });
}

void ServerWindow::serve_request(Connection& connection) { handler_.execute(connection); }

bool ServerWindow::stop_service_for_close() {
    return run_handler([this] { server_.set_active(false); });
}

QString ServerWindow::status_text() const { return status_label_->text(); }

void ServerWindow::closeEvent(QCloseEvent* event) {
    if (stop_service_for_close()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void ServerWindow::show_snapshot(const DisplaySnapshot& snapshot) {
    status_label_->setText(QString::fromUtf8(snapshot.status_text));
    // Qt draws a busy animation for an empty range; an empty file shows an
    // empty bar instead.
    progress_bar_->setRange(0, std::max(snapshot.progress_max, 1));
    progress_bar_->setValue(snapshot.progress_position);
    // Enabling before disabling lets the focus of a button being disabled
    // pass to one being enabled (Send to Cancel) rather than skip it.
    const std::pair<QPushButton*, Button> buttons[] = {{browse_button_, Button::Browse},
                                                       {send_button_, Button::Send},
                                                       {cancel_button_, Button::Cancel},
                                                       {exit_button_, Button::Exit}};
    for (const bool enabling : {true, false}) {
        for (const auto& [widget, button] : buttons) {
            if (snapshot.enabled(button) == enabling) widget->setEnabled(enabling);
        }
    }
}

void ServerWindow::show_message_box(const QString& text) {
    dialogs_.show_message(this, QCoreApplication::applicationName(), text);
}

void ServerWindow::show_error_box(const char* message) {
    dialogs_.show_error(this, QCoreApplication::applicationName(),
                        error_box_text(QString::fromUtf8(message)));
}

// An error ends the handler where it arose, keeps what was done before it,
// and is shown in the error box; none may leave into the event loop.
template <typename Handler>
bool ServerWindow::run_handler(Handler&& handler) {
    try {
        const WindowDisplay::Batch batch(display_);
        handler();
        return true;
    } catch (const std::exception& error) {  // every filesend::Error is one
        show_error_box(error.what());
    }
    return false;
}

}  // namespace filesend
