#pragma once
// The send window: the file-name and port boxes, Browse, Send, Cancel and
// Exit, the progress bar and the status bar. It draws what the send
// controller tells it and forwards its events there; the controller decides
// what they do.

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "controller/send_controller.h"
#include "controller/send_layout.h"
#include "controller/send_view.h"
#include "core/display_state.h"
#include "ui/controlled_window.h"
#include "ui/window_dialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QWidget;

namespace filesend {

class SendWindow final : public ControlledWindow, private SendView {
    Q_OBJECT

public:
    // The boxes and the Browse dialog go through dialogs, which must outlive
    // the window. Its controls have object names (browse_button,
    // send_button, cancel_button, exit_button, file_name_edit, port_edit,
    // file_name_label, port_label, progress_bar, status_bar) for tests and
    // benchmarks to find them by.
    explicit SendWindow(WindowDialogs& dialogs, QWidget* parent = nullptr);
    ~SendWindow() override;

    SendController& controller() { return controller_; }
    FileService& service() { return controller_.service(); }
    // What the status bar shows.
    QString status_text() const;
    // The service's state, which the controls follow within one refresh.
    DisplayState display_state() const { return controller_.service().display_state(); }
    // How often the controls have been brought up to date.
    std::uint64_t refresh_count() const { return controller_.refresh_count(); }

    // "address:port" for receivers while the service listens, else empty.
    QString connect_address_text() const;
    // "2 ↓" while receivers are connected, else empty.
    QString receiver_count_text() const;

private:
    // ControlledWindow
    bool may_close() override;
    bool accepts_drop(const DroppedItems& items) const override;
    bool take_drop(const DroppedItems& items) override;

    // SendView
    void show_state(const SendWindowState& state) override;
    void show_where_to_connect(const WhereToConnect& where) override;
    std::optional<SendPart> focused_control() const override;
    void show_box(const SendBox& box) override;
    std::optional<std::string> choose_file(const std::string& start_path) override;
    void set_file_name_text(const std::string& text) override;
    void refresh_after(std::chrono::milliseconds delay) override;
    void close_window() override;

    void create_controls();
    void create_file_name_rows(QWidget* client, const SendPlaces& places);
    void create_port_row(QWidget* client, const SendPlaces& places);
    void create_status_labels(QStatusBar* status_bar);
    void set_tab_order();
    void connect_controls();
    QWidget* widget_of(SendPart control) const;

    WindowDialogs& dialogs_;
    // The window's parts, owned by the window.
    QPushButton* browse_button_ = nullptr;
    QPushButton* send_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QPushButton* exit_button_ = nullptr;
    QLineEdit* file_name_edit_ = nullptr;
    QLineEdit* port_edit_ = nullptr;
    QLabel* file_name_label_ = nullptr;
    QLabel* port_label_ = nullptr;
    QLabel* status_label_ = nullptr;
    QLabel* address_label_ = nullptr;
    QLabel* receivers_label_ = nullptr;
    // Last: its destructor stops the service and joins its threads while
    // the timer they ask for refreshes, in the base, still exists.
    SendController controller_;
};

}  // namespace filesend
