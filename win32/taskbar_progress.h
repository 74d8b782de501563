#pragma once
// The receive window's taskbar button as a progress bar: green while a
// receive runs, yellow (paused) while it stops and once it stopped with the
// part kept, red once it failed, none otherwise.

#include <windows.h>

// After <windows.h>, which it needs.
#include <shobjidl.h>

#include <cstdint>

#include "controller/receive_view.h"
#include "win32/com_pointer.h"

namespace filesend::win32 {

enum class TaskbarState { none, normal, paused, error };

// What the button shows for a refresh of the window: from the receive's
// stage and how the last one ended, never from the status text.
TaskbarState taskbar_state(const ReceiveWindowState& state);

class TaskbarProgress {
public:
    // Window's thread, with COM started on it; where the shell has no
    // taskbar list (or COM is not started) the button stays as it is.
    void show(HWND window, TaskbarState state, std::int32_t position, std::int32_t maximum);

private:
    ComPointer<ITaskbarList3> list_;
    bool tried_ = false;
    TaskbarState shown_ = TaskbarState::none;
};

}  // namespace filesend::win32
