#pragma once
// Winsock 2 is started once per process, before the first socket call of any
// layer; Windows only (winsock_start_windows.cpp).

namespace filesend {

// Starts Winsock 2 on the first call, once even when threads race, for the
// life of the process: the system ends it at exit, and no socket call may
// find it gone while a thread still runs. Returns 0, or the error code
// WSAStartup gave; every later call returns the first call's outcome.
int start_winsock_once() noexcept;

}  // namespace filesend
