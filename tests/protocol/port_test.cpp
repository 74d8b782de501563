/*
 * Covers the two steps from text to port: reading, which falls back to 9925, and the range check,
 * which throws.
 */
#include "protocol/port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace filesend {
namespace {

// Reading does not check the range: "70000" and "-1" come through as they are, while "80 " gives
// 9925.
TEST(Port, TextThatIsNoIntegerTextGivesTheDefault) {
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"9925", 9925}, {" 80", 80},          {"$50", 80},    {"0", 0},
        {"-1", -1},     {"70000", 70000},     {"", 9925},     {"80 ", 9925},
        {"abc", 9925},  {"2147483648", 9925}, {"\t80", 9925},
    };
    for (const auto& [text, port] : cases) {
        EXPECT_EQ(port_from_text(text), port) << "text '" << text << "'";
    }
}

TEST(Port, ValuesOutsideTheTcpRangeAreRefused) {
    EXPECT_EQ(checked_port(1), 1);
    EXPECT_EQ(checked_port(65535), 65535);
    // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an
    // int.
    for (const std::int32_t value : {0, -1, 65536, -2147483647 - 1}) {
        try {
            checked_port(value);
            ADD_FAILURE() << "no error for " << value;
        } catch (const PortOutOfRange& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Port " + std::to_string(value) + " is outside 1 to 65535");
        }
    }
}

}  // namespace
}  // namespace filesend
