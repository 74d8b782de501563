#include "controller/receive_states.h"

#include <array>

namespace filesend {
namespace {

constexpr std::array kTabOrder{
    ReceiveControl::host_box,       ReceiveControl::port_edit,
    ReceiveControl::folder_edit,    ReceiveControl::browse_button,
    ReceiveControl::receive_button, ReceiveControl::cancel_button,
    ReceiveControl::exit_button,    ReceiveControl::sha256_edit,
    ReceiveControl::copy_button,    ReceiveControl::open_folder_button,
};

std::optional<ReceiveControl> partner_of(ReceiveControl control) {
    if (control == ReceiveControl::receive_button) return ReceiveControl::cancel_button;
    if (control == ReceiveControl::cancel_button) return ReceiveControl::receive_button;
    return std::nullopt;
}

}  // namespace

ReceiveEnabled receive_enabled(ReceiveStage stage) {
    switch (stage) {
        case ReceiveStage::ready:
            return {};
        case ReceiveStage::receiving:
            return {.edits = false, .browse = false, .receive = false, .cancel = true};
        case ReceiveStage::stopping:
            return {.edits = false, .browse = false, .receive = false, .cancel = false};
        case ReceiveStage::done:
            return {.copy = true, .open_folder = true};
    }
    return {};
}

bool is_enabled(ReceiveControl control, const ReceiveEnabled& enabled) {
    switch (control) {
        case ReceiveControl::host_box:
        case ReceiveControl::port_edit:
        case ReceiveControl::folder_edit:
            return enabled.edits;
        case ReceiveControl::browse_button:
            return enabled.browse;
        case ReceiveControl::receive_button:
            return enabled.receive;
        case ReceiveControl::cancel_button:
            return enabled.cancel;
        case ReceiveControl::exit_button:
            return enabled.exit;
        case ReceiveControl::sha256_edit:
            return true;  // read-only, its text always selectable
        case ReceiveControl::copy_button:
            return enabled.copy;
        case ReceiveControl::open_folder_button:
            return enabled.open_folder;
    }
    return true;
}

std::optional<ReceiveControl> receive_focus_after(std::optional<ReceiveControl> focused,
                                                  const ReceiveEnabled& enabled) {
    if (!focused || is_enabled(*focused, enabled)) return std::nullopt;
    if (const auto partner = partner_of(*focused); partner && is_enabled(*partner, enabled)) {
        return partner;
    }
    std::size_t at = 0;
    while (kTabOrder[at] != *focused) ++at;
    for (std::size_t step = 1; step < kTabOrder.size(); ++step) {
        const ReceiveControl next = kTabOrder[(at + step) % kTabOrder.size()];
        if (is_enabled(next, enabled)) return next;
    }
    return std::nullopt;
}

std::vector<ReceiveControlChange> receive_control_changes(const ReceiveEnabled& enabled,
                                                          std::optional<ReceiveControl> focus) {
    std::vector<ReceiveControlChange> changes;
    for (const ReceiveControl control : kTabOrder) {
        if (is_enabled(control, enabled)) {
            changes.push_back({ReceiveControlChange::Kind::enable, control});
        }
    }
    if (focus) changes.push_back({ReceiveControlChange::Kind::focus, *focus});
    for (const ReceiveControl control : kTabOrder) {
        if (!is_enabled(control, enabled)) {
            changes.push_back({ReceiveControlChange::Kind::disable, control});
        }
    }
    return changes;
}

}  // namespace filesend
