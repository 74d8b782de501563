#pragma once
// Which controls each stage of the receive window enables, and where the
// keyboard focus goes when the control holding it is disabled.

#include <optional>
#include <vector>

#include "controller/receive_view.h"

namespace filesend {

// Ready: the boxes, Browse, Receive and Exit. Receiving: Cancel and Exit
// (Exit asks whether to stop). Stopping: Exit only. Done: as ready, with the
// digest's copy button and the folder button.
ReceiveEnabled receive_enabled(ReceiveStage stage);

bool is_enabled(ReceiveControl control, const ReceiveEnabled& enabled);

// When the focused control is disabled: Receive and Cancel hand the focus
// to each other; any other control passes it on in Tab order to the next
// one enabled. Nothing when it need not move.
std::optional<ReceiveControl> receive_focus_after(std::optional<ReceiveControl> focused,
                                                  const ReceiveEnabled& enabled);

// One step of bringing the controls to a state: those enabled first, then
// the focus moved, then those disabled, so the focus never lands nowhere.
struct ReceiveControlChange {
    enum class Kind { enable, focus, disable };

    Kind kind = Kind::enable;
    ReceiveControl control = ReceiveControl::host_box;

    bool operator==(const ReceiveControlChange&) const = default;
};
std::vector<ReceiveControlChange> receive_control_changes(const ReceiveEnabled& enabled,
                                                          std::optional<ReceiveControl> focus);

}  // namespace filesend
