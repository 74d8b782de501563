#pragma once
// Every failure of the program is an exception of a named kind carrying the
// exact text that the user (or nobody) sees. Each layer declares its own
// kinds with the macros below, beside the code that throws them.

#include <stdexcept>
#include <string>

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

}  // namespace filesend
