/*
 * Turns a nonzero code from start_winsock_once into an exception; zero returns normally.
 */
#include "core/winsock_start.h"
#include "net/socket_error.h"
#include "net/winsock.h"

namespace filesend {

void start_winsock() {
    if (const int error = start_winsock_once(); error != 0) throw socket_error(error);
}

}  // namespace filesend
