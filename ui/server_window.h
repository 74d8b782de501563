#pragma once
// The application's one window: the file-name and port boxes, Browse, Send,
// Cancel and Exit, the progress bar and the status bar, and the listening
// service it starts on Send and stops when it closes.

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <string>

#include "core/connection.h"
#include "core/protocol_handler.h"
#include "core/transfer.h"
#include "core/transfer_display.h"
#include "net/tcp_server.h"
#include "ui/browse_dialog.h"
#include "ui/window_dialogs.h"
#include "ui/window_display.h"

class QCloseEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace filesend {

class Tfrm_Server final : public QMainWindow, public TransferWindow, private DisplayView {
    Q_OBJECT

public:
    // The boxes and the Browse dialog go through dialogs, which must outlive
    // the window.
    explicit Tfrm_Server(WindowDialogs& dialogs, QWidget* parent = nullptr);
    ~Tfrm_Server() override;

    // TransferWindow, for the protocol handler on connection threads.
    std::string file_name_text() const override;
    void press_cancel() override;

    // The event handlers. Those of the window's thread show any error in the
    // error box; FormClose returns whether the window may close.
    void Button1Click();
    void Button4Click();
    void Button2Click();
    void Button3Click();
    void IdTCPServer1Execute(Connection& connection);
    bool FormClose();

    // What the status bar shows.
    QString status_text() const;
    // The display model, which leads the widgets by at most one refresh.
    DisplaySnapshot display_snapshot() const { return display_.snapshot(); }
    // How often the widgets have been refreshed from the display model.
    std::uint64_t refresh_count() const { return display_.refresh_count(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void create_controls();
    void show_snapshot(const DisplaySnapshot& snapshot) override;
    void show_message_box(const QString& text) override;
    void show_error_box(const char* message);
    template <typename Handler>
    bool run_handler(Handler&& handler);

    WindowDialogs& dialogs_;

public:
    // The window's parts, by their component names. Widgets are owned by the
    // window; the service is declared last so that it is stopped, and its
    // threads joined, before the transfer and the handler it calls go away.
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button4 = nullptr;
    BrowseDialog OpenDialog1;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

private:
    QLabel* status_label_ = nullptr;
    WindowDisplay display_;
    Transfer transfer_;  // holds FileStream, the served file
    ProtocolHandler handler_;

public:
    TIdTCPServer IdTCPServer1;
};

}  // namespace filesend
