/*
 * Maps the receive's stage and last ending to a state of the taskbar button and hands it to the
 * shell's taskbar list. The list is made at the first state other than none, and shown_ remembers
 * the state last sent, so one TaskbarProgress serves one window.
 */
#include "win32/taskbar_progress.h"

#include <utility>

namespace filesend::win32 {
namespace {

TBPFLAG flag_of(TaskbarState state) {
    switch (state) {
        case TaskbarState::none:
            return TBPF_NOPROGRESS;
        case TaskbarState::normal:
            return TBPF_NORMAL;
        case TaskbarState::paused:
            return TBPF_PAUSED;
        case TaskbarState::error:
            return TBPF_ERROR;
    }
    return TBPF_NOPROGRESS;
}

}  // namespace

TaskbarState taskbar_state(const ReceiveWindowState& state) {
    switch (state.stage) {
        case ReceiveStage::receiving:
            return TaskbarState::normal;
        case ReceiveStage::stopping:
            return TaskbarState::paused;
        case ReceiveStage::done:
            return TaskbarState::none;
        case ReceiveStage::ready:
            break;
    }
    // The ready stage comes here: between receives the last ending decides, so a failed one stays
    // red until the next starts.
    switch (state.last_ending) {
        case ReceiveEnding::stopped:
            return TaskbarState::paused;
        case ReceiveEnding::failed:
            return TaskbarState::error;
        case ReceiveEnding::none:
        case ReceiveEnding::whole:
            return TaskbarState::none;
    }
    return TaskbarState::none;
}

void TaskbarProgress::show(HWND window, TaskbarState state, std::int32_t position,
                           std::int32_t maximum) {
    // Nothing shown and nothing to show: no COM object is made for it.
    if (state == TaskbarState::none && shown_ == TaskbarState::none) return;
    // tried_ is set before the attempt, so a failure is not repeated at each refresh. A list whose
    // HrInit fails is dropped, and the check below then ends this and every later call.
    if (!std::exchange(tried_, true) &&
        SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ITaskbarList3, reinterpret_cast<void**>(list_.out()))) &&
        FAILED(list_->HrInit())) {
        list_.reset();
    }
    if (!list_) return;
    if (state != shown_) list_->SetProgressState(window, flag_of(state));
    shown_ = state;
    // A maximum of 0 gives no fraction to draw; the state alone is shown.
    if (state != TaskbarState::none && maximum > 0) {
        list_->SetProgressValue(window, static_cast<ULONGLONG>(position),
                                static_cast<ULONGLONG>(maximum));
    }
}

}  // namespace filesend::win32
