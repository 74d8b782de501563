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

class ServerWindow final : public QMainWindow, public TransferWindow, private DisplayView {
    Q_OBJECT

public:
    // The boxes and the Browse dialog go through dialogs, which must outlive
    // the window.
    explicit ServerWindow(WindowDialogs& dialogs, QWidget* parent = nullptr);
    ~ServerWindow() override;

    // TransferWindow, for the protocol handler on connection threads.
    std::string file_name_text() const override;
    void press_cancel() override;

    // The event handlers. Those of the window's thread show any error in the
    // error box; stop_service_for_close returns whether the window may close.
    void on_browse_clicked();
    void on_exit_clicked();
    void on_send_clicked();
    void on_cancel_clicked();
    void serve_request(Connection& connection);
    bool stop_service_for_close();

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
    // The window's parts. Widgets are owned by the
    // window; the service is declared last so that it is stopped, and its
    // threads joined, before the transfer and the handler it calls go away.
    QPushButton* browse_button_ = nullptr;
    QPushButton* send_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    QStatusBar* status_bar_ = nullptr;
    QLineEdit* file_name_edit_ = nullptr;
    QPushButton* exit_button_ = nullptr;
    BrowseDialog browse_dialog_;
    QLineEdit* port_edit_ = nullptr;
    QLabel* file_name_label_ = nullptr;
    QLabel* port_label_ = nullptr;

private:
    QLabel* status_label_ = nullptr;
    WindowDisplay display_;
    Transfer transfer_;  // holds served_file_, the served file
    ProtocolHandler handler_;

public:
    TcpServer server_;
};

}  // namespace filesend
