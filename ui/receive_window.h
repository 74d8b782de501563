#pragma once
// The receive window: the host, port and folder boxes, Browse, Receive,
// Cancel and Exit, the received file's row with its digest, copy and folder
// buttons, the progress bar and the status bar. It draws what the receive
// controller tells it and forwards its events there; the controller decides
// what they do.

#include <QString>
#include <chrono>
#include <optional>
#include <string>

#include "controller/receive_controller.h"
#include "controller/receive_layout.h"
#include "controller/receive_view.h"
#include "ui/controlled_window.h"
#include "ui/receive_dialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QWidget;

namespace filesend {

class StatusLineLabel;

// What the window is made with; each must outlive it.
struct ReceiveWindowParts {
    ReceiveDialogs& dialogs;
    ReceiveDesktop& desktop;
    ReceiveRunner& runner;
    ReceiveMemory& memory;
};

class ReceiveWindow final : public ControlledWindow, private ReceiveView {
    Q_OBJECT

public:
    // default_folder: where files go until a folder is chosen. Its controls
    // have object names (host_box, port_edit, folder_edit, browse_button,
    // receive_button, cancel_button, exit_button, sha256_edit, copy_button,
    // open_folder_button, host_label, port_label, folder_label,
    // received_label, progress_bar, status_bar, status_label) for tests to
    // find them by.
    ReceiveWindow(ReceiveWindowParts parts, const QString& default_folder,
                  const ReceiveArguments& arguments, QWidget* parent = nullptr);
    ~ReceiveWindow() override;

    ReceiveController& controller() { return controller_; }
    // The status bar's whole line, and what it shows of it.
    QString status_text() const;
    QString shown_status_text() const;
    QString from_text() const;

private:
    // ControlledWindow
    bool may_close() override;
    bool accepts_drop(const DroppedItems& items) const override;
    bool take_drop(const DroppedItems& items) override;

    // ReceiveView
    void show_state(const ReceiveWindowState& state) override;
    std::optional<ReceivePart> focused_control() const override;
    std::size_t show_box(const ReceiveBox& box) override;
    std::optional<std::string> choose_folder(const std::string& start_folder) override;
    void set_host_text(const std::string& text) override;
    void set_port_text(const std::string& text) override;
    void set_folder_text(const std::string& text) override;
    void set_recent_senders(const std::vector<std::string>& senders) override;
    void copy_to_clipboard(const std::string& text) override;
    bool show_in_folder(const std::string& file_path) override;
    bool is_in_front() const override;
    void notify(const ReceiveNotice& notice) override;
    void refresh_after(std::chrono::milliseconds delay) override;
    void close_window() override;

    void create_controls();
    void create_sender_row(QWidget* client, const ReceivePlaces& places);
    void create_folder_row(QWidget* client, const ReceivePlaces& places);
    void create_button_row(QWidget* client, const ReceivePlaces& places);
    void create_received_row(QWidget* client, const ReceivePlaces& places);
    void create_status_labels(QStatusBar* status_bar);
    void set_tab_order();
    void connect_controls();
    QWidget* widget_of(ReceivePart control) const;

    ReceiveWindowParts parts_;
    QComboBox* host_box_ = nullptr;
    QLineEdit* port_edit_ = nullptr;
    QLineEdit* folder_edit_ = nullptr;
    QPushButton* browse_button_ = nullptr;
    QPushButton* receive_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QPushButton* exit_button_ = nullptr;
    QLineEdit* sha256_edit_ = nullptr;
    QPushButton* copy_button_ = nullptr;
    QPushButton* open_folder_button_ = nullptr;
    QLabel* host_label_ = nullptr;
    QLabel* port_label_ = nullptr;
    QLabel* folder_label_ = nullptr;
    StatusLineLabel* received_label_ = nullptr;
    StatusLineLabel* status_label_ = nullptr;
    QLabel* from_label_ = nullptr;
    // Last: its destructor stops a receive still going and joins its thread
    // while the timer it asks for refreshes, in the base, still exists.
    ReceiveController controller_;
};

}  // namespace filesend
