#pragma once
// Which controls each stage of the receive window enables, and the window's
// table for the control rule (control_rule.h).

#include "controller/control_rule.h"
#include "controller/receive_view.h"

namespace filesend {

// Ready: the boxes, Browse, Receive and Exit. Receiving: Cancel and Exit
// (Exit asks whether to stop). Stopping: Exit only. Done: as ready, with the
// digest's copy button and the folder button.
ReceiveEnabled receive_enabled(ReceiveStage stage);

bool is_enabled(ReceivePart control, const ReceiveEnabled& enabled);

// Every control that takes the focus changes with the stage, in Tab order.
// Receive and Cancel hand the focus to each other; any other control passes
// it on in Tab order.
extern const ControlTable<ReceivePart, ReceiveEnabled> kReceiveControls;

}  // namespace filesend
