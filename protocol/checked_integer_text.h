#pragma once
// The protocol's integer text (protocol/integer_text.h) read where a text
// that is no number is an error.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "protocol/integer_text.h"

namespace filesend {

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

// As parse_integer_text32/64; no integer text throws NotANumber
// "'<text>' is not a valid integer value".
std::int32_t integer_text_to_int32(std::string_view text);
std::int64_t integer_text_to_int64(std::string_view text);

}  // namespace filesend
