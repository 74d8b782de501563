/*
 * Turns one fact, whether the service is armed, into the enabled state of the send window's four
 * buttons, and describes its controls to the control rule. send_enabled builds the flags and
 * is_enabled reads the flag that belongs to one control. kSendControls hands that reader over with
 * the tab order and the list of buttons.
 */
#include "controller/send_states.h"

namespace filesend {
namespace {

constexpr SendPart kTabOrder[] = {SendPart::browse_button, SendPart::send_button,
                                  SendPart::cancel_button, SendPart::file_name_edit,
                                  SendPart::exit_button,   SendPart::port_edit};

constexpr SendPart kButtons[] = {SendPart::browse_button, SendPart::send_button,
                                 SendPart::cancel_button, SendPart::exit_button};

}  // namespace

const ControlTable<SendPart, SendEnabled> kSendControls{
    .tab_order = kTabOrder, .switched = kButtons, .partners = {}, .is_enabled = is_enabled};

// Cancel is the exact opposite of the other three. send_enabled(false) equals a default
// SendEnabled, the state before anything is armed.
SendEnabled send_enabled(bool armed) {
    return {.browse = !armed, .send = !armed, .cancel = armed, .exit = !armed};
}

// The switch has no default, so a compiler that checks enum switches can point out a part added to
// SendPart but not handled here.
bool is_enabled(SendPart control, const SendEnabled& enabled) {
    switch (control) {
        case SendPart::browse_button:
            return enabled.browse;
        case SendPart::send_button:
            return enabled.send;
        case SendPart::cancel_button:
            return enabled.cancel;
        case SendPart::exit_button:
            return enabled.exit;
        case SendPart::file_name_edit:
        case SendPart::port_edit:
        case SendPart::file_name_label:
        case SendPart::port_label:
        case SendPart::progress_bar:
        case SendPart::status_bar:
            break;
    }
    return true;  // the boxes are never disabled
}

}  // namespace filesend
