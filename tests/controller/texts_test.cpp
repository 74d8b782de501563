/*
 * Pins the exact wording of small text helpers: the full stop added to error messages, the box for
 * a failed start, the title derived from an executable's name, and the addresses a receiver can
 * connect to. Inputs and expected strings mostly stand in tables, and the row's name or input is
 * printed when a row fails. The start failure box also shows the full stop rule at work on its
 * message.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "controller/error_box_text.h"
#include "controller/start_failure.h"
#include "controller/where_to_connect.h"
#include "core/errors.h"

namespace filesend {
namespace {

// The rule looks at the last byte, not the last character. A Chinese text ends in a byte of 0x80
// or more, which must compare as unsigned to count as above 0x2E; '!' (0x21), a blank and a line
// feed lie below it.
TEST(ErrorBoxText, AppendsAFullStopOnlyAfterCharactersAbove0x2E) {
    const struct {
        const char* name;
        std::string input;
        std::string expected;
    } cases[] = {
        {"ends in full stop", "Address in use.", "Address in use."},
        {"ends in letter", "Terminate Thread Timeout", "Terminate Thread Timeout."},
        {"ends in digit", "Port 70000 is outside 1 to 65535", "Port 70000 is outside 1 to 65535."},
        {"ends in Chinese", "文件不存在", "文件不存在."},
        {"ends in slash 0x2F", "a/", "a/."},
        {"ends in hyphen 0x2D", "a-", "a-"},
        {"ends in exclamation", "done!", "done!"},
        {"ends in blank", "text ", "text "},
        {"ends in line break", "Socket Error # 1\r\n", "Socket Error # 1\r\n"},
        {"ends in a byte that is no UTF-8", "bad \xC3", "bad \xC3."},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_box_text(c.input), c.expected) << c.name;
    }
}

TEST(StartFailureBox, NamesKindExecutableAndMessageUnderApplicationError) {
    EXPECT_EQ(start_failure_box("SocketError", "filesend",
                                "Socket Error # 10055\r\nNo buffer space available."),
              (SendBox{.icon = SendBox::Icon::error,
                       .caption = "Application Error",
                       .text = "Exception SocketError in module filesend.\n"
                               "Socket Error # 10055\r\nNo buffer space available."}));
    // The message "no memory" gains a full stop here, while the one above already ends in one and
    // stays as it is.
    EXPECT_EQ(start_failure_box("std::runtime_error", "filesend.exe", "no memory").text,
              "Exception std::runtime_error in module filesend.exe.\nno memory.");
}

TEST(StartFailureBox, TheKindIsAnErrorsOwnElseTheTypeAsCppSpellsIt) {
    EXPECT_EQ(error_kind(SocketUnavailable("Cannot allocate socket.")), "SocketUnavailable");
    EXPECT_EQ(error_kind(std::runtime_error("x")), "std::runtime_error");
}

// The first letter keeps its case: "xSERVER" becomes "xserver", not "Xserver". A name that starts
// with a dot is cut to nothing.
TEST(ApplicationTitle, CutsAtTheFirstDotAndLowersTheLettersAfterTheFirst) {
    const std::pair<std::string, std::string> cases[] = {
        {"SERVER.EXE", "Server"}, {"filesend", "filesend"},           {"My.Server.bin", "My"},
        {"xSERVER", "xserver"},   {"Win32_Tests.exe", "Win32_tests"}, {".hidden", ""},
    };
    for (const auto& [name, title] : cases) EXPECT_EQ(application_title(name), title) << name;
}

// Loopback is appended last when the list lacks it and is not repeated when the list has it. The
// given order is kept, but the single address shown skips loopback unless nothing else exists.
TEST(WhereToConnect, ShowsTheFirstAddressOthersCanReachAndListsEvery) {
    const struct {
        const char* name;
        std::vector<std::string> addresses;
        std::string address;
        std::string every_address;
    } cases[] = {
        {"only loopback", {}, "127.0.0.1:9925", "127.0.0.1:9925"},
        {"one network", {"192.168.1.20"}, "192.168.1.20:9925", "192.168.1.20:9925\n127.0.0.1:9925"},
        {"loopback listed first",
         {"127.0.0.1", "10.0.0.5", "172.16.0.9"},
         "10.0.0.5:9925",
         "127.0.0.1:9925\n10.0.0.5:9925\n172.16.0.9:9925"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WhereToConnect where = where_to_connect(c.addresses, 9925);
        EXPECT_EQ(where.address, c.address);
        EXPECT_EQ(where.every_address, c.every_address);
    }
}

}  // namespace
}  // namespace filesend
