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

Tfrm_Server::Tfrm_Server(WindowDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      OpenDialog1(dialogs),
      display_(*this),
      transfer_(display_),
      handler_(transfer_, display_, *this) {
    create_controls();
    connect(Button1, &QPushButton::clicked, this, &Tfrm_Server::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfrm_Server::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tfrm_Server::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &Tfrm_Server::Button4Click);
    connect(Edit1, &QLineEdit::textChanged, this,
            [this](const QString& text) { display_.set_file_name(text); });
    IdTCPServer1.set_on_execute(
        [this](Connection& connection) { IdTCPServer1Execute(connection); });
}

// The service's own destructor stops it and joins its threads first.
Tfrm_Server::~Tfrm_Server() = default;

std::string Tfrm_Server::file_name_text() const { return display_.file_name(); }

void Tfrm_Server::press_cancel() { transfer_.CancelTransfer(); }

void Tfrm_Server::Button1Click() {
    run_handler([this] {
        if (const auto chosen = OpenDialog1.Execute(this)) Edit1->setText(*chosen);
    });
}

void Tfrm_Server::Button4Click() { close(); }

void Tfrm_Server::Button2Click() {
    run_handler([this] {
        if (!transfer_.ArmTransfer(display_.file_name())) return;
        const std::int32_t port = port_from_text(Edit2->text().toStdString());
        IdTCPServer1.set_default_port(checked_port(port));
        if (!IdTCPServer1.active()) IdTCPServer1.set_active(true);
    });
}

void Tfrm_Server::Button3Click() {
    run_handler([this] { transfer_.CancelTransfer(); });
}

void Tfrm_Server::IdTCPServer1Execute(Connection& connection) { handler_.execute(connection); }

bool Tfrm_Server::FormClose() {
    return run_handler([this] { IdTCPServer1.set_active(false); });
}

QString Tfrm_Server::status_text() const { return status_label_->text(); }

void Tfrm_Server::closeEvent(QCloseEvent* event) {
    if (FormClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void Tfrm_Server::show_snapshot(const DisplaySnapshot& snapshot) {
    status_label_->setText(QString::fromUtf8(snapshot.status_text));
    // Qt draws a busy animation for an empty range; an empty file shows an
    // empty bar instead.
    ProgressBar1->setRange(0, std::max(snapshot.progress_max, 1));
    ProgressBar1->setValue(snapshot.progress_position);
    // Enabling before disabling lets the focus of a button being disabled
    // pass to one being enabled (Send to Cancel) rather than skip it.
    const std::pair<QPushButton*, Button> buttons[] = {{Button1, Button::Button1},
                                                       {Button2, Button::Button2},
                                                       {Button3, Button::Button3},
                                                       {Button4, Button::Button4}};
    for (const bool enabling : {true, false}) {
        for (const auto& [widget, button] : buttons) {
            if (snapshot.enabled(button) == enabling) widget->setEnabled(enabling);
        }
    }
}

void Tfrm_Server::show_message_box(const QString& text) {
    dialogs_.show_message(this, QCoreApplication::applicationName(), text);
}

void Tfrm_Server::show_error_box(const char* message) {
    dialogs_.show_error(this, QCoreApplication::applicationName(),
                        error_box_text(QString::fromUtf8(message)));
}

// An error ends the handler where it arose, keeps what was done before it,
// and is shown in the error box; none may leave into the event loop.
template <typename Handler>
bool Tfrm_Server::run_handler(Handler&& handler) {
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
