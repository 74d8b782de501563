#include <winsock2.h>

#include "net/socket_error.h"
#include "net/winsock.h"

namespace filesend {
namespace {

// Started for the life of the process: the system ends it at exit, and no
// socket call may find it gone while a thread still runs.
int started_winsock() {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data);
}

}  // namespace

void start_winsock() {
    // A function-local static: started exactly once, even when threads race.
    static const int result = started_winsock();
    if (result != 0) throw socket_error(result);
}

}  // namespace filesend
