#include "controller/control_states.h"

#include <array>

namespace filesend {
namespace {

constexpr std::array kTabOrder{Control::browse_button, Control::send_button,
                               Control::cancel_button, Control::file_name_edit,
                               Control::exit_button,   Control::port_edit};

constexpr std::array kButtons{Control::browse_button, Control::send_button, Control::cancel_button,
                              Control::exit_button};

}  // namespace

EnabledButtons enabled_buttons(bool armed) {
    return {.browse = !armed, .send = !armed, .cancel = armed, .exit = !armed};
}

bool is_enabled(Control control, const EnabledButtons& enabled) {
    switch (control) {
        case Control::browse_button:
            return enabled.browse;
        case Control::send_button:
            return enabled.send;
        case Control::cancel_button:
            return enabled.cancel;
        case Control::exit_button:
            return enabled.exit;
        case Control::file_name_edit:
        case Control::port_edit:
            break;
    }
    return true;  // the boxes are never disabled
}

std::optional<Control> focus_after(std::optional<Control> focused, const EnabledButtons& enabled) {
    if (!focused || is_enabled(*focused, enabled)) return std::nullopt;
    std::size_t at = 0;
    while (kTabOrder[at] != *focused) ++at;
    for (std::size_t step = 1; step < kTabOrder.size(); ++step) {
        const Control next = kTabOrder[(at + step) % kTabOrder.size()];
        if (is_enabled(next, enabled)) return next;
    }
    return std::nullopt;
}

std::vector<ControlChange> control_changes(const EnabledButtons& enabled,
                                           std::optional<Control> focus) {
    std::vector<ControlChange> changes;
    for (const Control button : kButtons) {
        if (is_enabled(button, enabled)) changes.push_back({ControlChange::Kind::enable, button});
    }
    if (focus) changes.push_back({ControlChange::Kind::focus, *focus});
    for (const Control button : kButtons) {
        if (!is_enabled(button, enabled)) changes.push_back({ControlChange::Kind::disable, button});
    }
    return changes;
}

}  // namespace filesend
