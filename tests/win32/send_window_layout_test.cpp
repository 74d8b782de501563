// The window as made: each control's place, size, text and font at 96 and
// at 192 pixels per inch, what it shows at start, and the Tab order.
#include "tests/win32/window_fixture.h"

// After <windows.h>, which they need.
#include <commctrl.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "base/wide_text.h"
#include "core/status_texts.h"
#include "win32/application.h"
#include "win32/window_fonts.h"

namespace filesend::win32::test {
namespace {

struct Expected {
    SendPart part;
    RECT at_96;  // left, top, right, bottom
};

// The described places and sizes; a label's size follows its text, so only
// its top-left corner is described.
const Expected kPlaces[] = {
    {SendPart::browse_button, {336, 24, 336 + 75, 24 + 25}},
    {SendPart::send_button, {88, 72, 88 + 75, 72 + 25}},
    {SendPart::cancel_button, {176, 72, 176 + 75, 72 + 25}},
    {SendPart::file_name_edit, {16, 24, 16 + 305, 24 + 20}},
    {SendPart::exit_button, {336, 72, 336 + 75, 72 + 25}},
    {SendPart::port_edit, {16, 72, 16 + 57, 72 + 20}},
    {SendPart::progress_bar, {0, 103, 434, 103 + 16}},
    {SendPart::status_bar, {0, 119, 434, 119 + 19}},
};

int at_dpi(int pixels, unsigned dpi) { return static_cast<int>(std::lround(pixels * dpi / 96.0)); }

RECT at_dpi(const RECT& r, unsigned dpi) {
    return {at_dpi(r.left, dpi), at_dpi(r.top, dpi), at_dpi(r.right, dpi), at_dpi(r.bottom, dpi)};
}

std::string text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

LOGFONTW font_of(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return font;
}

class SendWindowLayoutTest : public WindowTest, public ::testing::WithParamInterface<unsigned> {
protected:
    // The frame around a client area, with the borders the system draws.
    RECT frame_around(int width, int height) const {
        RECT frame{0, 0, width, height};
        AdjustWindowRectExForDpi(&frame,
                                 static_cast<DWORD>(GetWindowLongW(window->handle(), GWL_STYLE)),
                                 FALSE, 0, GetDpiForWindow(window->handle()));
        return frame;
    }

    // Moves the window to the density as the system does when it crosses
    // onto a monitor of that density: the message with the frame it
    // suggests. The frame's borders stay those of the system's density,
    // since the system itself has not changed it.
    void move_to_dpi(unsigned dpi) const {
        if (dpi == window->dpi()) return;
        RECT frame = frame_around(at_dpi(434, dpi), at_dpi(138, dpi));
        OffsetRect(&frame, 100 - frame.left, 50 - frame.top);
        SendMessageW(window->handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&frame));
    }
};

TEST_P(SendWindowLayoutTest, EachControlHasItsPlaceAndSizeScaledToTheDensity) {
    const unsigned dpi = GetParam();
    move_to_dpi(dpi);
    ASSERT_EQ(window->dpi(), dpi);

    RECT client{};
    GetClientRect(window->handle(), &client);
    EXPECT_EQ(text(client), text(at_dpi(RECT{0, 0, 434, 138}, dpi)));
    for (const Expected& expected : kPlaces) {
        EXPECT_EQ(text(place_of(part(expected.part))), text(at_dpi(expected.at_96, dpi)))
            << "part " << static_cast<int>(expected.part);
    }
    for (const auto& [label, left, top] :
         {std::tuple{SendPart::file_name_label, 16, 8}, std::tuple{SendPart::port_label, 16, 56}}) {
        const RECT place = place_of(part(label));
        EXPECT_EQ(place.left, at_dpi(left, dpi));
        EXPECT_EQ(place.top, at_dpi(top, dpi));
    }
    // The fonts' characters are 12 pixels high at 96 pixels per inch.
    for (const SendPart part :
         {SendPart::browse_button, SendPart::file_name_edit, SendPart::port_label}) {
        EXPECT_EQ(font_of(this->part(part)).lfHeight, -at_dpi(12, dpi));
    }
}

TEST_P(SendWindowLayoutTest, EnlargingMovesOnlyTheBarsWhichFollowTheBottomEdgeAndWidth) {
    const unsigned dpi = GetParam();
    move_to_dpi(dpi);
    const RECT frame = frame_around(1000, 600);
    SetWindowPos(window->handle(), nullptr, 0, 0, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);

    const int status_height = at_dpi(19, dpi);
    const int bar_height = at_dpi(16, dpi);
    EXPECT_EQ(text(place_of(part(SendPart::status_bar))),
              text(RECT{0, 600 - status_height, 1000, 600}));
    EXPECT_EQ(text(place_of(part(SendPart::progress_bar))),
              text(RECT{0, 600 - status_height - bar_height, 1000, 600 - status_height}));
    EXPECT_EQ(text(place_of(part(SendPart::exit_button))),
              text(at_dpi(RECT{336, 72, 336 + 75, 72 + 25}, dpi)));
}

INSTANTIATE_TEST_SUITE_P(Densities, SendWindowLayoutTest, ::testing::Values(96u, 192u),
                         [](const auto& info) { return "dpi" + std::to_string(info.param); });

TEST_F(WindowTest, ShowsItsCaptionsAndStartsIdleWithBrowseFocused) {
    EXPECT_EQ(window_text(window->handle()), L"文件傳輸---Server端");
    const std::pair<SendPart, std::wstring> texts[] = {
        {SendPart::file_name_label, L"文件名稱："},
        {SendPart::port_label, L"端口："},
        {SendPart::browse_button, L"瀏覽"},
        {SendPart::send_button, L"傳送!"},
        {SendPart::cancel_button, L"取消"},
        {SendPart::exit_button, L"退出"},
        {SendPart::file_name_edit, L""},
        {SendPart::port_edit, L"9925"},
    };
    for (const auto& [part, expected] : texts) EXPECT_EQ(window_text(this->part(part)), expected);
    EXPECT_EQ(send_enabled(), idle());
    EXPECT_EQ(window->status_text(), L"");
    EXPECT_EQ(window->where_text(), L"");
    EXPECT_EQ(window->where_tip_text(), L"");
    EXPECT_EQ(SendMessageW(part(SendPart::progress_bar), PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(SendMessageW(part(SendPart::progress_bar), PBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(focused_part(), SendPart::browse_button);
    // The screen has room for it at its described place.
    RECT frame{};
    GetWindowRect(window->handle(), &frame);
    EXPECT_EQ(frame.left, 237);
    EXPECT_EQ(frame.top, 312);
}

HFONT font_in(HWND control) {
    return reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
}

// The places in text of the characters the font has no glyph for.
std::vector<std::size_t> characters_without_glyph(HFONT font, const std::wstring& text) {
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, font);
    std::vector<WORD> glyphs(text.size());
    GetGlyphIndicesW(screen, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (glyphs[i] == 0xFFFF) missing.push_back(i);
    }
    return missing;
}

// Each font that draws a caption has a glyph for every one of its characters,
// whichever face stood in for the described one.
TEST_F(WindowTest, TheFontsChosenDrawEveryCharacterOfTheCaptions) {
    for (const SendPart which :
         {SendPart::file_name_label, SendPart::port_label, SendPart::browse_button,
          SendPart::send_button, SendPart::cancel_button, SendPart::exit_button}) {
        EXPECT_EQ(characters_without_glyph(font_in(part(which)), window_text(part(which))),
                  std::vector<std::size_t>{})
            << "part " << static_cast<int>(which);
    }
    EXPECT_EQ(face_of(font_in(part(SendPart::browse_button))), window_face());
    EXPECT_EQ(face_of(font_in(part(SendPart::port_edit))), big5_face());
}

// The status bar keeps the system's status font where that has the status
// texts' characters; where it has none (Wine's Tahoma) it takes the face the
// controls fell back to, at the system font's size.
TEST_F(WindowTest, TheStatusBarFontDrawsEveryCharacterOfTheStatusTexts) {
    const HFONT status = font_in(part(SendPart::status_bar));
    for (const std::string_view text : {kStatusPreparing, kStatusCancelled, kStatusCompleted,
                                        kFileMissingMessage, std::string_view("当前传输位置")}) {
        EXPECT_EQ(characters_without_glyph(status, wide_from_utf8(text)),
                  std::vector<std::size_t>{})
            << text;
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                           window->dpi()));
    const UniqueFont system(CreateFontIndirectW(&metrics.lfStatusFont));
    LOGFONTW chosen{};
    GetObjectW(status, sizeof chosen, &chosen);
    EXPECT_EQ(chosen.lfHeight, metrics.lfStatusFont.lfHeight);
    if (characters_without_glyph(system.get(), wide_from_utf8(kStatusPreparing)).empty()) {
        EXPECT_EQ(std::wstring(chosen.lfFaceName), std::wstring(metrics.lfStatusFont.lfFaceName));
    } else {
        EXPECT_EQ(face_of(status), window_face());
    }
}

TEST_F(WindowTest, TabMovesThroughTheControlsInOrderSkippingDisabledButtons) {
    const SendPart order[] = {SendPart::browse_button,  SendPart::send_button,
                              SendPart::file_name_edit, SendPart::exit_button,
                              SendPart::port_edit,      SendPart::browse_button};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        EXPECT_EQ(GetNextDlgTabItem(window->handle(), part(order[i]), FALSE), part(order[i + 1]))
            << "after part " << static_cast<int>(order[i]);
    }
}

TEST_F(WindowTest, EnterAndEscPressNothingAndTabMovesTheFocus) {
    for (const SendPart focused :
         {SendPart::file_name_edit, SendPart::send_button, SendPart::exit_button}) {
        for (const WPARAM key : {VK_RETURN, VK_ESCAPE}) {
            SetFocus(part(focused));
            press_key(window->handle(), part(focused), key);
            EXPECT_TRUE(dialogs.boxes.empty()) << "part " << static_cast<int>(focused);
            EXPECT_FALSE(window->closed());
        }
    }
    SetFocus(part(SendPart::browse_button));
    press_key(window->handle(), part(SendPart::browse_button), VK_TAB);
    EXPECT_EQ(focused_part(), SendPart::send_button);
}

}  // namespace
}  // namespace filesend::win32::test
