/*
 * Supplies one window's table for the shared control rule and derives its button states from a
 * single flag. enabled_buttons makes the record, and the rule reads it back through the is_enabled
 * pointer in the table.
 */
#include "controller/control_states.h"

namespace filesend {
namespace {

// With no partners in the table this order alone moves the focus: when armed disables Send, the
// next enabled control is Cancel.
constexpr Part kTabOrder[] = {Part::browse_button,  Part::send_button, Part::cancel_button,
                              Part::file_name_edit, Part::exit_button, Part::port_edit};

// The edit boxes are left out because is_enabled is true for them in any state, so they need no
// enable step.
constexpr Part kButtons[] = {Part::browse_button, Part::send_button, Part::cancel_button,
                             Part::exit_button};

}  // namespace

const ControlTable<Part, EnabledButtons> kSendControls{
    .tab_order = kTabOrder, .switched = kButtons, .partners = {}, .is_enabled = is_enabled};

EnabledButtons enabled_buttons(bool armed) {
    return {.browse = !armed, .send = !armed, .cancel = armed, .exit = !armed};
}

bool is_enabled(Part control, const EnabledButtons& enabled) {
    switch (control) {
        case Part::browse_button:
            return enabled.browse;
        case Part::send_button:
            return enabled.send;
        case Part::cancel_button:
            return enabled.cancel;
        case Part::exit_button:
            return enabled.exit;
        case Part::file_name_edit:
        case Part::port_edit:
        case Part::file_name_label:
        case Part::port_label:
        case Part::progress_bar:
        case Part::status_bar:
            break;
    }
    return true;  // the boxes are never disabled
}

}  // namespace filesend
