#pragma once
// Which buttons each state of the send window enables, and the window's
// table for the control rule (control_rule.h).

#include "controller/control_rule.h"
#include "controller/send_layout.h"

namespace filesend {

struct SendEnabled {
    bool browse = true;
    bool send = true;
    bool cancel = false;
    bool exit = true;

    bool operator==(const SendEnabled&) const = default;
};

// Armed: only Cancel; otherwise every button but Cancel.
SendEnabled send_enabled(bool armed);

bool is_enabled(SendPart control, const SendEnabled& enabled);

// Tab order: Browse, Send, Cancel, the file-name box, Exit, the port box.
// Only the buttons change; the boxes are never disabled. No partners: the
// focus moves from Send to Cancel on Send, and from Cancel to the file-name
// box when it ends.
extern const ControlTable<SendPart, SendEnabled> kSendControls;

}  // namespace filesend
