#include "controller/send_states.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace filesend {
namespace {

TEST(SendEnabled, ArmedEnablesOnlyCancel) {
    EXPECT_EQ(send_enabled(true),
              (SendEnabled{.browse = false, .send = false, .cancel = true, .exit = false}));
    EXPECT_EQ(send_enabled(false),
              (SendEnabled{.browse = true, .send = true, .cancel = false, .exit = true}));
}

// The focus of a control being disabled moves on in Tab order (Browse, Send,
// Cancel, file name, Exit, port) to the next one left enabled; any other
// focus stays.
TEST(FocusAfter, MovesOnInTabOrderOnlyFromAControlBeingDisabled) {
    using C = SendPart;
    const struct {
        const char* name;
        std::optional<SendPart> focused;
        bool armed;
        std::optional<SendPart> expected;
    } cases[] = {
        {"Send on arming", C::send_button, true, C::cancel_button},
        {"Browse on arming", C::browse_button, true, C::cancel_button},
        {"Exit on arming", C::exit_button, true, C::port_edit},
        {"Cancel on ending", C::cancel_button, false, C::file_name_edit},
        {"file-name box stays", C::file_name_edit, true, std::nullopt},
        {"port box stays", C::port_edit, false, std::nullopt},
        {"Cancel stays while armed", C::cancel_button, true, std::nullopt},
        {"Send stays while idle", C::send_button, false, std::nullopt},
        {"no focus", std::nullopt, true, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(focus_after(kSendControls, c.focused, send_enabled(c.armed)), c.expected)
            << c.name;
    }
}

// A toolkit drops the focus of a control it disables: the focus survives a
// state change only when it has moved before its control is disabled and
// onto a control enabled before it moved.
TEST(ControlChanges, EnableThenFocusThenDisableSoThatTheFocusNeverLandsNowhere) {
    using C = SendPart;
    using Change = ControlChange<SendPart>;
    using K = Change::Kind;
    EXPECT_EQ(control_changes(kSendControls, send_enabled(true), C::cancel_button),
              (std::vector<Change>{{K::enable, C::cancel_button},
                                   {K::focus, C::cancel_button},
                                   {K::disable, C::browse_button},
                                   {K::disable, C::send_button},
                                   {K::disable, C::exit_button}}));
    EXPECT_EQ(control_changes(kSendControls, send_enabled(false), C::file_name_edit),
              (std::vector<Change>{{K::enable, C::browse_button},
                                   {K::enable, C::send_button},
                                   {K::enable, C::exit_button},
                                   {K::focus, C::file_name_edit},
                                   {K::disable, C::cancel_button}}));
    EXPECT_EQ(control_changes(kSendControls, send_enabled(false), std::nullopt),
              (std::vector<Change>{{K::enable, C::browse_button},
                                   {K::enable, C::send_button},
                                   {K::enable, C::exit_button},
                                   {K::disable, C::cancel_button}}));
}

}  // namespace
}  // namespace filesend
