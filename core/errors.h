#pragma once
// Every failure of the program is an exception of a named kind carrying the
// exact text that the user (or nobody) sees.

#include <stdexcept>
#include <string>
#include <string_view>

namespace filesend {

class Error : public std::runtime_error {
public:
    Error(const char* kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    const char* kind() const noexcept { return kind_; }

private:
    const char* kind_;
};

// NOLINTBEGIN(bugprone-macro-parentheses): Name is a class name, not an expression
#define FILESEND_ERROR_KIND(Name)                                            \
    class Name : public Error {                                              \
    public:                                                                  \
        explicit Name(const std::string& message) : Error(#Name, message) {} \
    }
// A kind whose text never varies: thrown as Name(), the text written here only.
#define FILESEND_FIXED_TEXT_ERROR_KIND(Name, text)                           \
    class Name : public Error {                                              \
    public:                                                                  \
        static constexpr const char* kMessage = text;                        \
        Name() : Error(#Name, kMessage) {}                                   \
        explicit Name(const std::string& message) : Error(#Name, message) {} \
    }
// NOLINTEND(bugprone-macro-parentheses)

// Text is no integer text: "'%s' is not a valid integer value".
class NotANumber : public Error {
public:
    explicit NotANumber(const std::string& message) : Error("NotANumber", message) {}
    // The message for a text that is no integer text.
    static NotANumber of_text(std::string_view text) {
        std::string message;
        message.reserve(text.size() + 32);
        message.append("'").append(text).append("' is not a valid integer value");
        return NotANumber(message);
    }
};
// The served file cannot be opened: "Cannot open file "%s". %s".
FILESEND_ERROR_KIND(OpenFailed);
// A request that needs the served file while none is open.
FILESEND_FIXED_TEXT_ERROR_KIND(NoServedFile, "No file is being served");
// A port outside 1 to 65535: "Port %d is outside 1 to 65535".
FILESEND_ERROR_KIND(PortOutOfRange);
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

#undef FILESEND_ERROR_KIND
#undef FILESEND_FIXED_TEXT_ERROR_KIND

}  // namespace filesend
