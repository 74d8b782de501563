#pragma once
// What the send window does, whatever draws it: Browse, Send, Cancel, Exit and
// closing, the boxes they show, the controls' state for each state of the
// service, where receivers connect, dropped files, and refreshes paced and
// coalesced from the connection threads. It holds the file service the
// window starts on Send and stops when it closes.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "controller/dropped_file.h"
#include "controller/paced_refresh.h"
#include "controller/send_view.h"
#include "core/display_state.h"
#include "protocol/default_port.h"
#include "service/file_service.h"

namespace filesend {

class SendController {
public:
    // What the port box holds when the window opens.
    static constexpr std::string_view kInitialPortText = kDefaultPortText;

    // The view must outlive the controller; caption: the boxes' caption, the
    // application's title.
    SendController(SendView& view, std::string caption);
    // The service's own destructor stops it and joins its threads first.
    ~SendController();
    SendController(const SendController&) = delete;
    SendController& operator=(const SendController&) = delete;

    // The view's events, on the window's thread. An error ends the handler
    // where it arose and is shown in the error box.
    void on_browse_clicked();
    void on_send_clicked();
    void on_cancel_clicked();
    void on_exit_clicked();
    void on_file_name_edited(std::string text);
    void on_port_edited(std::string text);
    // Whether the window would take the drop; on_files_dropped takes it.
    bool accepts_drop(const DroppedItems& items) const;
    bool on_files_dropped(const DroppedItems& items);
    // The close request: stops the service; returns whether the window may close.
    bool on_close_requested();
    // Shows the service's state now; also what refresh_after asks for.
    void refresh_now() { refresh_.refresh_now(); }

    // Before Send: only receivers the list lets in are served (see
    // TcpServer::set_allow_list); the status counts those refused.
    void allow_only(AllowList allowed) { service_.set_allow_list(std::move(allowed)); }

    FileService& service() { return service_; }
    const FileService& service() const { return service_; }
    // How often the controls have been brought up to date.
    std::uint64_t refresh_count() const { return refresh_.refresh_count(); }

private:
    // Asks for a refresh when a receiver comes, goes or is refused: the
    // status bar shows how many there are.
    class ReceiverRefresh final : public ReceiverObserver {
    public:
        explicit ReceiverRefresh(PacedRefresh& refresh) : refresh_(refresh) {}
        void connected(ConnectionId, const std::string&) noexcept override { refresh_.request(); }
        void answered(ConnectionId, Request) noexcept override {}
        void ended(ConnectionId, std::uint64_t, const std::string&) noexcept override {
            refresh_.request();
        }
        void refused(std::uint64_t) noexcept override { refresh_.request(); }

    private:
        PacedRefresh& refresh_;
    };

    void show_state();
    void show_where_to_connect();
    void show_box(SendBox::Icon icon, std::string text);
    template <typename Handler>
    bool run_handler(Handler&& handler);

    SendView& view_;
    const std::string caption_;
    std::string file_name_text_;
    std::string port_text_{kInitialPortText};
    // The last file chosen in the Browse dialog or dropped: where it reopens.
    std::string last_chosen_;
    SendEnabled enabled_;  // as last shown
    PacedRefresh refresh_;
    ReceiverRefresh receiver_refresh_{refresh_};
    // Last: its destructor stops the service and joins its threads while
    // the refresh they report to still exists.
    FileService service_;
};

}  // namespace filesend
