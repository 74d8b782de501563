#pragma once
// Which buttons a state enables and where the keyboard focus goes when the
// control holding it is disabled.

#include <optional>
#include <vector>

namespace filesend {

// The window's controls that take the keyboard focus, in their Tab order.
enum class Control {
    browse_button,
    send_button,
    cancel_button,
    file_name_edit,
    exit_button,
    port_edit
};

struct EnabledButtons {
    bool browse = true;
    bool send = true;
    bool cancel = false;
    bool exit = true;

    bool operator==(const EnabledButtons&) const = default;
};

// Armed: only Cancel; otherwise every button but Cancel.
EnabledButtons enabled_buttons(bool armed);

bool is_enabled(Control control, const EnabledButtons& enabled);

// When the focused control is disabled, the focus moves on in Tab order to
// the next control that stays enabled (from Send to Cancel on Send, from
// Cancel to the file-name box when it ends). Nothing when it need not move.
std::optional<Control> focus_after(std::optional<Control> focused, const EnabledButtons& enabled);

// One step of bringing the controls to a state, for the view to take as given.
struct ControlChange {
    enum class Kind { enable, focus, disable };

    Kind kind = Kind::enable;
    Control control = Control::browse_button;

    bool operator==(const ControlChange&) const = default;
};

// The buttons enabled first, then the focus moved, then the buttons disabled:
// the focus of a button being disabled passes to the one being enabled (from
// Send to Cancel on Send) and never lands nowhere.
std::vector<ControlChange> control_changes(const EnabledButtons& enabled,
                                           std::optional<Control> focus);

}  // namespace filesend
