#pragma once
// The application's one window: the file-name and port boxes, Browse, Send,
// Cancel and Exit, the progress bar and the status bar, and the file service
// it starts on Send and stops when it closes.

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/display_state.h"
#include "service/file_service.h"
#include "ui/browse_dialog.h"
#include "ui/paced_refresh.h"
#include "ui/window_dialogs.h"

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QMimeData;
class QShowEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace filesend {

class ServerWindow final : public QMainWindow {
    Q_OBJECT

public:
    // The boxes and the Browse dialog go through dialogs, which must outlive
    // the window.
    explicit ServerWindow(WindowDialogs& dialogs, QWidget* parent = nullptr);
    ~ServerWindow() override;

    // The handlers of the window's events. An error ends the handler where
    // it arose and is shown in the error box; stop_service returns whether
    // the window may close.
    void on_browse_clicked();
    void on_send_clicked();
    void on_cancel_clicked();
    void on_exit_clicked();
    bool stop_service();

    FileService& service() { return service_; }
    // What the status bar shows.
    QString status_text() const;
    // The service's state, which the widgets follow within one refresh.
    DisplayState display_state() const { return service_.display_state(); }
    // How often the widgets have been brought up to date.
    std::uint64_t refresh_count() const { return refresh_.refresh_count(); }

    // "address:port" for receivers while the service listens, else empty.
    QString connect_address_text() const;
    // "2 ↓" while receivers are connected, else empty.
    QString receiver_count_text() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Receivers coming and going change what the status bar shows.
    class ReceiverCount final : public ReceiverObserver {
    public:
        explicit ReceiverCount(PacedRefresh& refresh) : refresh_(refresh) {}
        void connected(ConnectionId, const std::string&) noexcept override { refresh_.request(); }
        void answered(ConnectionId, Request) noexcept override {}
        void ended(ConnectionId, std::uint64_t, const std::string&) noexcept override {
            refresh_.request();
        }

    private:
        PacedRefresh& refresh_;
    };

    void create_controls();
    void set_minimum_size_to_fit_controls();
    void keep_inside_screen();
    void show_state(const DisplayState& state);
    void show_where_to_connect();
    std::optional<QString> acceptable_drop(const QMimeData* data) const;
    void show_error_box(const char* message);
    template <typename Handler>
    bool run_handler(Handler&& handler);

    WindowDialogs& dialogs_;

public:
    // The window's parts. Widgets are owned by the window.
    QPushButton* browse_button_ = nullptr;
    QPushButton* send_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QPushButton* exit_button_ = nullptr;
    QLineEdit* file_name_edit_ = nullptr;
    QLineEdit* port_edit_ = nullptr;
    QLabel* file_name_label_ = nullptr;
    QLabel* port_label_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    QStatusBar* status_bar_ = nullptr;
    BrowseDialog browse_dialog_;

private:
    QLabel* status_label_ = nullptr;
    QLabel* address_label_ = nullptr;
    QLabel* receivers_label_ = nullptr;
    bool placed_on_screen_ = false;
    PacedRefresh refresh_;
    ReceiverCount receiver_count_{refresh_};
    // Last: its destructor stops the service and joins its threads while
    // the refresh they report to still exists.
    FileService service_;
};

}  // namespace filesend
