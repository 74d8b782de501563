#include "controller/send_controller.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "controller/error_box_text.h"
#include "controller/send_texts.h"
#include "core/status_texts.h"
#include "protocol/port.h"

namespace filesend {
SendController::SendController(SendView& view, std::string caption)
    : view_(view),
      caption_(std::move(caption)),
      refresh_([this](std::chrono::milliseconds delay) { view_.refresh_after(delay); },
               [this] { show_state(); }) {
    service_.set_change_listener([this](const TransferState&) { refresh_.request(); });
    service_.set_receiver_observer(&receiver_refresh_);
}

SendController::~SendController() = default;

void SendController::on_browse_clicked() {
    run_handler([this] {
        const std::optional<std::string> chosen = view_.choose_file(last_chosen_);
        if (!chosen || chosen->empty()) return;
        last_chosen_ = *chosen;
        view_.set_file_name_text(*chosen);
    });
}

void SendController::on_send_clicked() {
    run_handler([this] {
        if (!service_.arm(file_name_text_)) {
            show_box(SendBox::Icon::none, std::string(kFileMissingMessage));
            return;
        }
        service_.start(port_from_text(port_text_));
    });
    show_where_to_connect();
}

void SendController::on_cancel_clicked() {
    run_handler([this] { service_.cancel(); });
}

void SendController::on_exit_clicked() { view_.close_window(); }

// Send arms the path in the box, and receivers get the name of the file Send
// armed: editing the box while armed changes nothing they see.
void SendController::on_file_name_edited(std::string text) { file_name_text_ = std::move(text); }

void SendController::on_port_edited(std::string text) { port_text_ = std::move(text); }

// A drop stands in for Browse, so it is taken only while Browse is enabled.
bool SendController::accepts_drop(const DroppedItems& items) const {
    return enabled_.browse && dropped_file(items).has_value();
}

bool SendController::on_files_dropped(const DroppedItems& items) {
    if (!enabled_.browse) return false;
    const std::optional<std::string> path = dropped_file(items);
    if (!path) return false;
    last_chosen_ = *path;
    view_.set_file_name_text(*path);
    return true;
}

bool SendController::on_close_requested() {
    const bool stopped = run_handler([this] { service_.stop(); });
    show_where_to_connect();
    return stopped;
}

void SendController::show_state() {
    const DisplayState state = service_.display_state();
    SendWindowState shown;
    shown.status_text = send_status_text(state);
    shown.progress_max = std::max(state.progress_max, 1);
    shown.progress_position = state.progress_position;
    shown.enabled = send_enabled(state.armed);
    shown.focus = focus_after(kSendControls, view_.focused_control(), shown.enabled);
    shown.receivers_text =
        receivers_text(service_.receiver_count(), state.still_receiving, service_.refused_count());
    enabled_ = shown.enabled;
    view_.show_state(shown);
}

// Where receivers connect changes only when the service starts or stops, so
// it is looked up then, not on every refresh.
void SendController::show_where_to_connect() {
    if (!service_.listening()) {
        view_.show_where_to_connect({});
        return;
    }
    view_.show_where_to_connect(where_to_connect(service_.connect_addresses(), service_.port()));
}

void SendController::show_box(SendBox::Icon icon, std::string text) {
    view_.show_box({.icon = icon, .caption = caption_, .text = std::move(text)});
}

// An error ends the handler where it arose, keeps what was done before it,
// and is shown in the error box; none may leave into the event loop. What
// the handler changed shows at once, as one step.
template <typename Handler>
bool SendController::run_handler(Handler&& handler) {
    try {
        handler();
        refresh_.refresh_now();
        return true;
    } catch (const std::exception& error) {  // every filesend::Error is one
        refresh_.refresh_now();
        show_box(SendBox::Icon::error, error_box_text(error.what()));
    }
    return false;
}

}  // namespace filesend
