#pragma once
// Winsock 2 is started once per process, before the first socket call.

namespace filesend {

// Starts Winsock 2 on the first call; every later call returns at once.
// Throws SocketError when it cannot be started.
void start_winsock();

}  // namespace filesend
