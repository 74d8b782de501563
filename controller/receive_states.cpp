/*
 * Turns a stage into the controls' state in two steps: receive_enabled gives a set of flags for
 * the stage, and is_enabled picks the flag that governs one control. The table joins that lookup
 * to the tab order and the focus partners for the control rule. Nothing here keeps state.
 */
#include "controller/receive_states.h"

#include <array>
#include <utility>

namespace filesend {
namespace {

constexpr std::array kTabOrder{
    ReceivePart::host_box,           ReceivePart::port_edit,      ReceivePart::folder_edit,
    ReceivePart::browse_button,      ReceivePart::receive_button, ReceivePart::cancel_button,
    ReceivePart::exit_button,        ReceivePart::sha256_edit,    ReceivePart::copy_button,
    ReceivePart::open_folder_button,
};

// Entered once for each direction: Receive goes grey when a run starts, Cancel when it ends or is
// stopping.
constexpr std::pair<ReceivePart, ReceivePart> kPartners[] = {
    {ReceivePart::receive_button, ReceivePart::cancel_button},
    {ReceivePart::cancel_button, ReceivePart::receive_button},
};

}  // namespace

const ControlTable<ReceivePart, ReceiveEnabled> kReceiveControls{
    .tab_order = kTabOrder, .switched = kTabOrder, .partners = kPartners, .is_enabled = is_enabled};

ReceiveEnabled receive_enabled(ReceiveStage stage) {
    switch (stage) {
        case ReceiveStage::ready:
            // The defaults of ReceiveEnabled describe this stage. The other stages name some flags
            // and leave the rest, such as exit, at those defaults, so changing a default changes
            // them too.
            return {};
        case ReceiveStage::receiving:
            return {.edits = false, .browse = false, .receive = false, .cancel = true};
        case ReceiveStage::stopping:
            return {.edits = false, .browse = false, .receive = false, .cancel = false};
        case ReceiveStage::done:
            return {.copy = true, .open_folder = true};
    }
    // Reached just for a value outside the enum; without a default label, a compiler can warn of a
    // stage not handled above.
    return {};
}

bool is_enabled(ReceivePart control, const ReceiveEnabled& enabled) {
    switch (control) {
        case ReceivePart::host_box:
        case ReceivePart::port_edit:
        case ReceivePart::folder_edit:
            return enabled.edits;
        case ReceivePart::browse_button:
            return enabled.browse;
        case ReceivePart::receive_button:
            return enabled.receive;
        case ReceivePart::cancel_button:
            return enabled.cancel;
        case ReceivePart::exit_button:
            return enabled.exit;
        case ReceivePart::sha256_edit:
            return true;  // read-only, its text always selectable
        case ReceivePart::copy_button:
            return enabled.copy;
        case ReceivePart::open_folder_button:
            return enabled.open_folder;
        case ReceivePart::host_label:
        case ReceivePart::port_label:
        case ReceivePart::folder_label:
        case ReceivePart::received_label:
        case ReceivePart::progress_bar:
        case ReceivePart::status_bar:
            break;
    }
    return true;  // takes no input
}

}  // namespace filesend
