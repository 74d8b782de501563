#pragma once
// The kinds of failure of the sending side: the served file, the connection
// a request comes on, the listener and its threads.

#include <string>

#include "base/error.h"

namespace filesend {

// The served file cannot be opened: "Cannot open file "%s". %s".
FILESEND_ERROR_KIND(OpenFailed);
// A request that needs the served file while none is open.
FILESEND_FIXED_TEXT_ERROR_KIND(NoServedFile, "No file is being served");
// A listening address that is no IPv4 address: "'%s' is not an IPv4 address".
FILESEND_ERROR_KIND(NotAnAddress);
FILESEND_FIXED_TEXT_ERROR_KIND(ConnectionClosed, "Connection Closed Gracefully.");
FILESEND_FIXED_TEXT_ERROR_KIND(LineTooLong, "Max line length exceeded.");
FILESEND_FIXED_TEXT_ERROR_KIND(NoDataToRead, "No data to read.");
// The served file changed since it was armed.
FILESEND_FIXED_TEXT_ERROR_KIND(FileChanged, "The file changed while it was served.");
FILESEND_FIXED_TEXT_ERROR_KIND(BindFailed,
                               "Could not bind socket. Address and port are already in use.");
FILESEND_FIXED_TEXT_ERROR_KIND(SocketUnavailable, "Cannot allocate socket.");
FILESEND_FIXED_TEXT_ERROR_KIND(StopTimeout, "Terminate Thread Timeout");

}  // namespace filesend
