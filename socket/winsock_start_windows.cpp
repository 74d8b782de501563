/*
 * Keeps WSAStartup's result in a static local, whose thread-safe initialization runs it once.
 */
#include <winsock2.h>

#include "socket/winsock_start.h"

namespace filesend {

int start_winsock_once() noexcept {
    static const int result = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    return result;
}

}  // namespace filesend
