#pragma once
// Winsock 2 is started once per process, before the first socket call of any
// layer (winsock_start_windows.cpp); POSIX sockets need no start
// (winsock_start_posix.cpp), so code of both platforms may call it.

namespace filesend {

// Starts Winsock 2 on the first call, once even when threads race, for the
// life of the process: the system ends it at exit, and no socket call may
// find it gone while a thread still runs. Returns 0, or the error code
// WSAStartup gave; every later call returns the first call's outcome. Always
// 0 on POSIX.
int start_winsock_once() noexcept;

}  // namespace filesend
