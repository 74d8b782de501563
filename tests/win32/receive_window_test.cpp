// The receive window on the Windows API, driven by its messages with a
// runner whose receiving thread the test steers: its places at 96 and 192
// pixels per inch, the enabled sets of each stage, the boxes and the
// folder dialog through the seam, what is remembered in the registry, the
// received file's row, and closing while receiving.
#include <gtest/gtest.h>
#include <windows.h>

// After <windows.h>, which it needs.
#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "base/wide_text.h"
#include "controller/receive_states.h"
#include "controller/receive_texts.h"
#include "tests/support/temp_dir.h"
#include "tests/win32/window_fixture.h"
#include "win32/receive_window.h"
#include "win32/registry_receive_memory.h"
#include "win32/system_receive_dialogs.h"
#include "win32/taskbar_progress.h"

namespace filesend::win32::test {
namespace {

using namespace std::chrono_literals;

// A key of the tests' own under HKEY_CURRENT_USER. The fixture deletes it with everything below it
// before and after each test, so it must not name a key that holds anything worth keeping.
constexpr wchar_t kTestKey[] = L"Software\\filesend-tests\\receive-window";

// Stands in for the boxes and the folder dialog, so that no test waits for a user. Each call is
// recorded, and answers are taken from the front of a queue the test fills beforehand. Since the
// window works on this very object, a test can change the answers between two clicks.
class FakeReceiveDialogs final : public ReceiveDialogs {
public:
    std::size_t show_box(HWND owner, const ReceiveBox& box) override {
        boxes.push_back(box);
        box_owners.push_back(owner);
        // With no answer queued the box ends as if Esc had been pressed. A test that expects
        // another button must queue it before the action that shows the box.
        if (box_answers.empty()) return box.escape_button;
        const std::size_t answer = box_answers.front();
        box_answers.pop_front();
        return answer;
    }
    std::optional<std::wstring> choose_folder(HWND, const std::wstring& start_folder) override {
        start_folders.push_back(start_folder);
        // An empty queue and a queued nullopt both mean the same to the window: the folder dialog
        // was cancelled.
        if (folder_answers.empty()) return std::nullopt;
        auto answer = folder_answers.front();
        folder_answers.pop_front();
        return answer;
    }
    bool show_in_folder(const std::wstring& file_path) override {
        shown_files.push_back(file_path);
        return opens_folders;
    }

    std::vector<ReceiveBox> boxes;
    std::vector<HWND> box_owners;
    std::deque<std::size_t> box_answers;
    std::vector<std::wstring> start_folders;
    bool opens_folders = true;  // false: as a desktop without a file manager
    std::deque<std::optional<std::wstring>> folder_answers;
    std::vector<std::wstring> shown_files;
};

// A run on a thread of its own, as the real runner's: it reports one
// progress, then waits until the test finishes it or it is told to stop
// (then it fails as stopped, its part kept).
class ThreadRunner final : public ReceiveRunner {
public:
    // Stopping comes before joining: a run still waiting would otherwise hold the join until its
    // wait runs out. The join itself is needed because destroying a std::thread that is still
    // joinable ends the program.
    ~ThreadRunner() override {
        stop();
        join();
    }

    // Records the request before the thread exists. The thread keeps a reference to events, so the
    // receiver of the events must outlive the run. Neither the stop flag nor the result is cleared
    // here, so one runner object serves a single run: a second start would find the first one's
    // ending still set.
    void start(const ReceiveRequest& request, ReceiveEvents& events) override {
        requests.push_back(request);
        thread_ = std::thread([this, &events] { run(events); });
    }
    // Only asks for the end and returns at once; join is what waits for it. The flag is kept, so a
    // stop that comes before the thread reaches its wait is not lost.
    void stop() override {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        woken_.notify_all();
    }
    void join() override {
        if (thread_.joinable()) thread_.join();
    }
    // Called by the test's thread. It leaves a copy of the result and wakes the run, which then
    // reports on_finished from the receiving thread. The window therefore shows the end some time
    // after this returns, and tests run messages until it does.
    void finish(const ReceiveResult& result) {
        const std::lock_guard lock(mutex_);
        result_ = result;
        woken_.notify_all();
    }

    // Read on the receiving thread without the lock, as is the existing file below, so both have
    // to be set before Receive is pressed.
    ReceiveProgress progress;
    // Asked on the receiving thread before it waits, when set.
    std::optional<ExistingFile> existing;
    // Written on the receiving thread once the question is answered; a test reads it after join,
    // when that thread can no longer touch it.
    std::optional<ExistingFileChoice> existing_choice;
    std::vector<ReceiveRequest> requests;

private:
    // The body of the receiving thread: one progress, the question if there is one, then the wait
    // for finish or stop, then exactly one closing event. A result wins over a stop when both are
    // there, since only the absence of a result leads to on_failed.
    void run(ReceiveEvents& events) {
        events.on_progress(progress);
        if (existing) existing_choice = events.on_existing_file(*existing);
        std::unique_lock lock(mutex_);
        // The condition is checked before sleeping, so a finish or stop made during the progress
        // or the question counts. After 10 seconds with neither, the run goes on without a result
        // and fails as stopped, so a test that forgets to end it does not hang.
        woken_.wait_for(lock, 10s, [this] { return stopping_ || result_.has_value(); });
        // The result is copied and the lock released before any event is called. An event handler
        // may wait for the window's thread, and if that thread were meanwhile in stop, which takes
        // the same lock, both would wait for each other.
        const std::optional<ReceiveResult> result = result_;
        lock.unlock();
        if (result) {
            events.on_finished(*result);
        } else {
            events.on_failed(ReceiveFailure(ReceiveFailureKind::stopped, "stopped"));
        }
    }

    std::mutex mutex_;
    std::condition_variable woken_;
    bool stopping_ = false;
    std::optional<ReceiveResult> result_;
    std::thread thread_;
};

// The buffer has one unit more than the reported length, for the NUL that GetWindowTextW writes.
// That function returns the count without the NUL, and the resize cuts the text to it, so a window
// without text gives an empty string.
std::wstring text_of(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Scales a length described at 96 pixels per inch, rounding to the nearest pixel: 75 stays 75 at
// 96 and becomes 150 at 192.
int at_dpi(int pixels, unsigned dpi) { return MulDiv(pixels, static_cast<int>(dpi), 96); }

// Gives a rectangle as its corner and size, such as "16,72 305x20". RECT has no comparison of its
// own, and comparing these texts lets a failed check print both places in readable form.
std::string text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// Scales the four edges, not the corner and the size, so widths come out as differences of scaled
// edges. The folder box, 16 to 321 across at 96, runs from 32 to 642 at 192 and is 610 wide.
RECT at_dpi(const RECT& r, unsigned dpi) {
    return {at_dpi(r.left, dpi), at_dpi(r.top, dpi), at_dpi(r.right, dpi), at_dpi(r.bottom, dpi)};
}

// Returns an empty string when the clipboard cannot be opened or holds no Unicode text. The handle
// stays the clipboard's property, so it is unlocked but not freed, and the text is copied out
// before the clipboard is closed.
std::wstring clipboard_text(HWND owner) {
    std::wstring text;
    if (!OpenClipboard(owner)) return text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

class ReceiveWindowTest : public ::testing::Test {
protected:
    ReceiveWindowTest() {
        // Clears what an interrupted earlier run may have left. It has to come before the window
        // is made, because a remembered folder would take the place of the default one the tests
        // expect to see.
        RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
        window = std::make_unique<ReceiveWindow>(ReceiveWindowParts{dialogs, runner, memory},
                                                 "Win32_tests", folder_utf8(), ReceiveArguments{});
        window->show(SW_SHOWNORMAL);
    }
    ~ReceiveWindowTest() override {
        // The window goes before the key is deleted, so that nothing it might still write on its
        // way out remains in the registry for the next test.
        window.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
    }

    std::string folder_utf8() const { return narrow_from_wide(folder.path().wstring(), CP_UTF8); }
    HWND part(ReceivePart which) const { return window->control(which); }
    // Sent, not posted: the button's handler has run by the time this returns, boxes included, so
    // a test may check its direct effects on the next line. What comes from the receiving thread
    // still needs messages to be run.
    void click(ReceivePart which) const { SendMessageW(part(which), BM_CLICK, 0, 0); }
    // Setting a combo box's text from code does not raise CBN_EDITCHANGE, which reports typing by
    // the user. The notification is therefore sent by hand, in the form the control would send it
    // to its parent.
    void type_host(const std::wstring& host) const {
        SetWindowTextW(part(ReceivePart::host_box), host.c_str());
        SendMessageW(window->handle(), WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(part(ReceivePart::host_box)), CBN_EDITCHANGE),
                     reinterpret_cast<LPARAM>(part(ReceivePart::host_box)));
    }
    // Host, port, folder, Browse, Receive, Cancel, Exit, copy, open folder.
    std::vector<bool> enabled() const {
        std::vector<bool> each;
        for (const ReceivePart which :
             {ReceivePart::host_box, ReceivePart::port_edit, ReceivePart::folder_edit,
              ReceivePart::browse_button, ReceivePart::receive_button, ReceivePart::cancel_button,
              ReceivePart::exit_button, ReceivePart::copy_button,
              ReceivePart::open_folder_button}) {
            each.push_back(IsWindowEnabled(part(which)) != FALSE);
        }
        return each;
    }
    // Receive pressed for 127.0.0.1, until the runner's progress shows.
    void start_receiving() {
        // 250 of 1000 bytes, so the window should show 25 percent. The progress must be in place
        // before the click, as the run reports it first thing.
        runner.progress = {ReceivePhase::receiving,     "report.bin", 1000, 250, 0,
                           folder.path() / "report.bin"};
        type_host(L"127.0.0.1");
        click(ReceivePart::receive_button);
        // The progress comes from another thread and shows only once the window's messages have
        // run. A failed ASSERT leaves this helper but not the test that called it, whose later
        // checks then run on a window that may not be receiving.
        ASSERT_TRUE(run_messages_until(
            [this] { return window->status_text().find(L"report.bin") != std::wstring::npos; }));
    }

    // The window refers to the dialogs, the runner and the memory, so they are declared before it
    // and outlive it. The folder is also needed first, since its path is handed to the window as
    // the default.
    FakeReceiveDialogs dialogs;
    ThreadRunner runner;
    RegistryReceiveMemory memory{kTestKey};
    test_support::TempDir folder;
    std::unique_ptr<ReceiveWindow> window;
};

// The values stand in the order that enabled() lists the parts. When ready, all but Cancel, copy
// and open folder are enabled; while receiving, just Cancel and Exit; when done, all but Cancel. A
// part added to enabled() needs its value in each of the three.
const std::vector<bool> kReady{true, true, true, true, true, false, true, false, false};
const std::vector<bool> kReceiving{false, false, false, false, false, true, true, false, false};
const std::vector<bool> kDone{true, true, true, true, true, false, true, true, true};

class ReceiveWindowLayoutTest : public ReceiveWindowTest,
                                public ::testing::WithParamInterface<unsigned> {};

// Moved onto a monitor of the density as the system does it: the message
// with the frame it suggests.
TEST_P(ReceiveWindowLayoutTest, EachControlHasItsPlaceScaledToTheDensity) {
    const unsigned dpi = GetParam();
    // At the density the window already has there is nothing to move, and its first layout is what
    // gets checked.
    if (dpi != window->dpi()) {
        RECT frame{0, 0, at_dpi(434, dpi), at_dpi(250, dpi)};
        // Grows the client area by the borders for the density the system itself holds for the
        // window. The message sent below changes only what the window believes, so the system goes
        // on drawing its old borders, and borders of the new density would leave a client area of
        // the wrong size.
        AdjustWindowRectExForDpi(&frame,
                                 static_cast<DWORD>(GetWindowLongW(window->handle(), GWL_STYLE)),
                                 FALSE, 0, GetDpiForWindow(window->handle()));
        // The adjusted frame starts left of and above zero by the size of its borders. The shift
        // puts its outer corner at 100, 50 whatever they are: a left edge of -8 moves by 108.
        OffsetRect(&frame, 100 - frame.left, 50 - frame.top);
        SendMessageW(window->handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&frame));
    }
    ASSERT_EQ(window->dpi(), dpi);
    RECT client{};
    GetClientRect(window->handle(), &client);
    EXPECT_EQ(text(client), text(at_dpi(RECT{0, 0, 434, 250}, dpi)));
    const std::pair<ReceivePart, RECT> places[] = {
        {ReceivePart::port_edit, {248, 24, 248 + 73, 24 + 20}},
        {ReceivePart::folder_edit, {16, 72, 16 + 305, 72 + 20}},
        {ReceivePart::browse_button, {336, 72, 336 + 75, 72 + 25}},
        {ReceivePart::receive_button, {16, 104, 16 + 75, 104 + 25}},
        {ReceivePart::cancel_button, {104, 104, 104 + 75, 104 + 25}},
        {ReceivePart::exit_button, {336, 104, 336 + 75, 104 + 25}},
        {ReceivePart::sha256_edit, {16, 152, 16 + 395, 152 + 20}},
        {ReceivePart::copy_button, {248, 184, 248 + 75, 184 + 25}},
        {ReceivePart::open_folder_button, {336, 184, 336 + 75, 184 + 25}},
        {ReceivePart::progress_bar, {0, 215, 434, 215 + 16}},
        {ReceivePart::status_bar, {0, 231, 434, 231 + 19}},
    };
    for (const auto& [which, at_96] : places) {
        EXPECT_EQ(text(place_of(part(which))), text(at_dpi(at_96, dpi)))
            << "part " << static_cast<int>(which);
    }
    // The host box's edit field: its place and width; its height is the font's.
    const RECT host = place_of(part(ReceivePart::host_box));
    // The host box is checked apart from the table because its height follows the font, so only
    // its corner and width can be given in advance.
    EXPECT_EQ(host.left, at_dpi(16, dpi));
    EXPECT_EQ(host.top, at_dpi(24, dpi));
    EXPECT_EQ(host.right - host.left, at_dpi(217, dpi));
    for (const auto& [label, left, top] :
         {std::tuple{ReceivePart::host_label, 16, 8}, std::tuple{ReceivePart::port_label, 248, 8},
          std::tuple{ReceivePart::folder_label, 16, 56}}) {
        const RECT place = place_of(part(label));
        EXPECT_EQ(place.left, at_dpi(left, dpi));
        EXPECT_EQ(place.top, at_dpi(top, dpi));
        // A label is as wide as its text in the font at hand, so the check asks only that it has
        // some width.
        EXPECT_GT(place.right - place.left, 0);
    }
    LOGFONTW font{};
    GetObjectW(
        reinterpret_cast<HFONT>(SendMessageW(part(ReceivePart::receive_button), WM_GETFONT, 0, 0)),
        sizeof font, &font);
    // A negative height means the height of the characters without the internal leading: -12 at 96
    // pixels per inch and -24 at 192.
    EXPECT_EQ(font.lfHeight, -at_dpi(12, dpi));
}

INSTANTIATE_TEST_SUITE_P(Densities, ReceiveWindowLayoutTest, ::testing::Values(96u, 192u),
                         [](const auto& info) { return "dpi" + std::to_string(info.param); });

TEST_F(ReceiveWindowTest, StartsReadyWithItsCaptionsAndTheDefaultFolder) {
    EXPECT_EQ(text_of(window->handle()), L"文件傳輸---Client端");
    const std::pair<ReceivePart, std::wstring> texts[] = {
        {ReceivePart::host_label, L"主機："},
        {ReceivePart::port_label, L"端口："},
        {ReceivePart::folder_label, L"保存到："},
        {ReceivePart::browse_button, L"瀏覽"},
        {ReceivePart::receive_button, L"接收!"},
        {ReceivePart::cancel_button, L"取消"},
        {ReceivePart::exit_button, L"退出"},
        {ReceivePart::copy_button, wide_from_utf8(copy_button_label())},
        {ReceivePart::open_folder_button, wide_from_utf8(open_folder_button_label())},
        {ReceivePart::port_edit, L"9925"},
        {ReceivePart::folder_edit, folder.path().wstring()},
    };
    for (const auto& [which, expected] : texts) EXPECT_EQ(text_of(part(which)), expected);
    EXPECT_EQ(enabled(), kReady);
    EXPECT_EQ(window->from_text(), L"");
    // The keyboard focus of a combo box with an edit field is held by that field, a child window,
    // and not by the combo box's own handle.
    EXPECT_EQ(GetFocus(), GetWindow(part(ReceivePart::host_box), GW_CHILD));
}

TEST_F(ReceiveWindowTest, ReceivingShowsProgressFromTheReceivingThreadThenTheFinishedFile) {
    start_receiving();
    EXPECT_EQ(enabled(), kReceiving);
    EXPECT_EQ(runner.requests.at(0).host, "127.0.0.1");
    EXPECT_EQ(runner.requests.at(0).folder, folder.path());
    EXPECT_EQ(text_of(window->handle()), L"25% 文件傳輸---Client端");
    // PBM_GETRANGE with FALSE returns the upper end of the range. A quarter received means four
    // times the position equals that end, so the check holds for a range of 100 (position 25) as
    // for one of 1000 (position 250).
    EXPECT_EQ(SendMessageW(part(ReceivePart::progress_bar), PBM_GETPOS, 0, 0) * 4,
              SendMessageW(part(ReceivePart::progress_bar), PBM_GETRANGE, FALSE, 0));
    EXPECT_NE(window->from_text().find(L"127.0.0.1:9925"), std::wstring::npos);

    const std::string digest(64, 'a');
    runner.finish({folder.path() / "report.bin", "report.bin", "report.bin", {}, 1000, digest, 0});
    // finish only wakes the receiving thread, so the messages must run until its report has
    // reached the controls. Joining comes after that, when the run has nothing more to wait for.
    ASSERT_TRUE(run_messages_until([this] { return enabled() == kDone; }));
    runner.join();
    EXPECT_EQ(text_of(part(ReceivePart::sha256_edit)), wide_from_utf8(digest));
    EXPECT_NE(GetWindowLongW(part(ReceivePart::sha256_edit), GWL_STYLE) & ES_READONLY, 0);
    EXPECT_NE(text_of(part(ReceivePart::received_label)).find(L"report.bin"), std::wstring::npos);
    EXPECT_NE(window->status_text().find(wide_from_utf8(receive_done_status())),
              std::wstring::npos);

    click(ReceivePart::copy_button);
    EXPECT_EQ(clipboard_text(window->handle()), wide_from_utf8(digest));
    click(ReceivePart::open_folder_button);
    // The path handed over is that of the received file, not of its folder, so that a file manager
    // can point at the file itself.
    EXPECT_EQ(dialogs.shown_files,
              std::vector<std::wstring>{(folder.path() / "report.bin").wstring()});
}

// Where the status bar is too narrow for the line, the name leading it is cut
// in its middle (never between the halves of a surrogate pair) and what
// follows it stays whole; a window wide enough shows the whole line again.
class ReceiveWindowStatusTest : public ReceiveWindowTest,
                                public ::testing::WithParamInterface<std::wstring> {};

// status_line() is the whole line and status_text() what the bar shows of it. The first name has
// 100 units; the cut form must keep at least its first two, "qu", and its last two, "in", with an
// ellipsis between, followed by the rest of the line unchanged.
TEST_P(ReceiveWindowStatusTest, ANameTooLongForTheBarIsCutInItsMiddle) {
    const std::wstring name = GetParam();
    runner.progress = {ReceivePhase::receiving, utf8_from_wide(name), 1000, 250, 0, folder.path()};
    type_host(L"127.0.0.1");
    click(ReceivePart::receive_button);
    ASSERT_TRUE(run_messages_until([&] { return window->status_line().starts_with(name); }));
    const std::wstring line = window->status_line();
    const std::wstring after = line.substr(name.size());
    const std::wstring shown = window->status_text();
    EXPECT_TRUE(shown.starts_with(name.substr(0, 2))) << utf8_from_wide(shown);
    EXPECT_NE(shown.find(L"\u2026"), std::wstring::npos) << utf8_from_wide(shown);
    EXPECT_TRUE(shown.ends_with(name.substr(name.size() - 2) + after)) << utf8_from_wide(shown);
    // Walks the shown text by UTF-16 units and asks that a high half is there exactly when a low
    // half follows. U+1F600 is D83D DE00: both sides are true at D83D. A high half cut from its
    // partner fails at its own place, and a stray low half fails at the unit before it.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const bool high = shown[i] >= 0xD800 && shown[i] <= 0xDBFF;
        const bool low_next =
            i + 1 < shown.size() && shown[i + 1] >= 0xDC00 && shown[i + 1] <= 0xDFFF;
        EXPECT_EQ(high, low_next) << "unit " << i;
        if (high) ++i;
    }

    // Wide enough for the whole line. SWP_NOMOVE makes the two zeros count for nothing, and the
    // text must come back complete, which it can only if the window kept the uncut line.
    SetWindowPos(window->handle(), nullptr, 0, 0, 4000, 300, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(window->status_text(), line);
}

// A long name that is received whole: the done line and the saved file's
// row keep what stands around the name whole and cut the name in its middle
// to what fits, and each holds the whole line in its tooltip.
TEST_P(ReceiveWindowStatusTest, TheDoneLineAndTheSavedRowCutALongNameInItsMiddle) {
    const std::wstring name = GetParam();
    const std::string name_utf8 = utf8_from_wide(name);
    runner.progress = {ReceivePhase::receiving, name_utf8, 1000, 250, 0, folder.path()};
    type_host(L"127.0.0.1");
    click(ReceivePart::receive_button);
    ASSERT_TRUE(run_messages_until([&] { return window->status_line().starts_with(name); }));
    const ReceiveResult result{folder.path() / name, name_utf8, name_utf8, {}, 1000,
                               std::string(64, 'a'), 0};
    runner.finish(result);
    ASSERT_TRUE(run_messages_until([this] { return enabled() == kDone; }));
    runner.join();

    const std::wstring done_line = wide_from_utf8(receive_done_status()) + L" " + name;
    const std::wstring saved_line = wide_from_utf8(received_summary(result));
    const HWND saved = part(ReceivePart::received_label);
    // The room for the saved row is taken from the same layout function the window code offers,
    // for the present client size and density. The numbers are therefore not repeated here and
    // follow a change of the layout.
    const auto places = receive_layout(client_size(window->handle()), dpi_scale(window->dpi()));
    const int saved_room = places[static_cast<std::size_t>(ReceivePart::received_label)].width;
    // The status bar and the saved row obey the same rule, so both go through the same checks: the
    // text as shown, the whole line it was cut from, and the tooltip, which must equal the whole
    // line.
    for (const auto& [shown, whole, tip] :
         {std::tuple{window->status_text(), done_line,
                     window->tooltip_text(ReceivePart::status_bar)},
          std::tuple{text_of(saved), saved_line,
                     window->tooltip_text(ReceivePart::received_label)}}) {
        const std::size_t at = whole.find(name);
        ASSERT_NE(at, std::wstring::npos);
        // What must survive at the start is everything before the name plus the name's first two
        // units. For the faces those two units are one complete character, so a cut through the
        // first pair would show here.
        const std::wstring before = whole.substr(0, at) + name.substr(0, 2);
        const std::wstring after = name.substr(name.size() - 2) + whole.substr(at + name.size());
        EXPECT_TRUE(shown.starts_with(before)) << utf8_from_wide(shown);
        EXPECT_NE(shown.find(L"\u2026"), std::wstring::npos) << utf8_from_wide(shown);
        EXPECT_TRUE(shown.ends_with(after)) << utf8_from_wide(shown);
        EXPECT_EQ(tip, whole);
    }
    RECT saved_rect{};
    GetWindowRect(saved, &saved_rect);
    EXPECT_LE(saved_rect.right - saved_rect.left, saved_room);
}

// wchar_t has 16 bits on Windows, so each face takes two units and the name has 60 * 2 + 4 = 124.
// Almost every second place in it is one where a cut would split a pair.
std::wstring sixty_grinning_faces() {
    std::wstring faces;
    for (int i = 0; i < 60; ++i) faces += L"\U0001F600";
    return faces + L".bin";
}

INSTANTIATE_TEST_SUITE_P(Names, ReceiveWindowStatusTest,
                         ::testing::Values(L"quarterly-" + std::wstring(80, L'x') + L"-final.bin",
                                           sixty_grinning_faces()),
                         [](const auto& info) { return info.index == 0 ? "ascii" : "surrogates"; });

// Enter where the sender is typed (the host box's edit field or the port
// box) presses Receive; in the folder box it presses nothing.
class ReceiveWindowEnterTest : public ReceiveWindowTest,
                               public ::testing::WithParamInterface<ReceivePart> {
protected:
    // The control that has the focus when the user types into the part.
    HWND typing_control(ReceivePart which) const {
        // The key has to go to the window that really receives typing. For the host box that is
        // its edit child; the port box is an edit field itself.
        return which == ReceivePart::host_box ? GetWindow(part(which), GW_CHILD) : part(which);
    }
};

TEST_P(ReceiveWindowEnterTest, EnterInASendersBoxPressesReceiveAndInTheFolderBoxNothing) {
    runner.progress = {ReceivePhase::receiving,     "report.bin", 1000, 250, 0,
                       folder.path() / "report.bin"};
    type_host(L"127.0.0.1:9000");
    SetFocus(part(ReceivePart::folder_edit));
    press_key(window->handle(), part(ReceivePart::folder_edit), VK_RETURN);
    // Enter in the folder box comes first, while no request exists. Had it pressed Receive, the
    // list would already hold an entry here.
    EXPECT_TRUE(runner.requests.empty());
    const HWND typing = typing_control(GetParam());
    SetFocus(typing);
    press_key(window->handle(), typing, VK_RETURN);
    ASSERT_TRUE(run_messages_until([this] { return runner.requests.size() == 1; }));
    // The port written after the host is the one requested: 9000, and not the 9925 the port box
    // starts with.
    EXPECT_EQ(runner.requests.back().port, 9000);
}

INSTANTIATE_TEST_SUITE_P(SendersBoxes, ReceiveWindowEnterTest,
                         ::testing::Values(ReceivePart::host_box, ReceivePart::port_edit),
                         [](const auto& info) {
                             return info.param == ReceivePart::host_box ? "host" : "port";
                         });

TEST_F(ReceiveWindowTest, CopySaysItCopiedAndAFolderThatCannotBeOpenedIsABox) {
    start_receiving();
    runner.finish({folder.path() / "report.bin",
                   "report.bin",
                   "report.bin",
                   {},
                   1000,
                   std::string(64, 'b'),
                   0});
    ASSERT_TRUE(run_messages_until([this] { return enabled() == kDone; }));
    runner.join();
    // The digest box shows every digit: its text is no wider than the box.
    const HWND digest = part(ReceivePart::sha256_edit);
    // Text is measured in whichever font the device context holds, and a fresh one does not hold
    // the control's. The control's font is selected for the measurement, and the old one put back
    // before the context is released.
    const HDC dc = GetDC(digest);
    const HGDIOBJ old_font =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(digest, WM_GETFONT, 0, 0)));
    SIZE extent{};
    const std::wstring digits = text_of(digest);
    GetTextExtentPoint32W(dc, digits.c_str(), static_cast<int>(digits.size()), &extent);
    SelectObject(dc, old_font);
    ReleaseDC(digest, dc);
    RECT room{};
    // EM_GETRECT gives the rectangle the edit field lays its text out in, which leaves out the
    // border and margins. A digest that fits it shows all 64 digits without scrolling.
    SendMessageW(digest, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    EXPECT_LE(extent.cx, room.right - room.left);

    click(ReceivePart::copy_button);
    EXPECT_EQ(window->status_text(), wide_from_utf8(digest_copied_status()));
    dialogs.opens_folders = false;
    // Counted first so that the check concerns only the box this click adds, whatever was shown
    // before.
    const std::size_t boxes_before = dialogs.boxes.size();
    click(ReceivePart::open_folder_button);
    ASSERT_EQ(dialogs.boxes.size(), boxes_before + 1);
    EXPECT_EQ(dialogs.boxes.back().icon, ReceiveBox::Icon::error);
    EXPECT_TRUE(dialogs.boxes.back().text.starts_with("No file manager could be opened on"));
}

// Both ways of closing are tried in one run: WM_CLOSE answered with going on must leave the window
// and the run as they were, and then Exit answered with stopping must close it. No messages are
// run before closed() is checked, so the window has to be closed by the time the click returns.
TEST_F(ReceiveWindowTest, ClosingWhileReceivingAsksThenStopsKeepingThePartOrGoesOn) {
    start_receiving();
    dialogs.box_answers = {kGoOn};
    SendMessageW(window->handle(), WM_CLOSE, 0, 0);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0], close_while_receiving_box("Win32_tests"));
    EXPECT_EQ(dialogs.box_owners[0], window->handle());
    EXPECT_FALSE(window->closed());
    EXPECT_EQ(enabled(), kReceiving);

    dialogs.box_answers = {kStopAndClose};
    click(ReceivePart::exit_button);
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_TRUE(window->closed());
}

// The receiving thread waits for the answer while the window's thread shows
// the box through the seam.
TEST_F(ReceiveWindowTest, AQuestionFromTheReceivingThreadIsABoxOverTheWindow) {
    const ExistingFile existing{folder.path() / "report.bin", "report.bin"};
    runner.existing = existing;
    // Queued before the start, because the question may already be asked while start_receiving
    // runs messages. Asked without an answer in the queue, the box would end with its escape
    // button.
    dialogs.box_answers = {kKeepBoth};
    start_receiving();
    ASSERT_TRUE(run_messages_until([this] { return dialogs.boxes.size() == 1; }));
    EXPECT_EQ(dialogs.boxes[0], existing_file_box(existing, "Win32_tests"));
    EXPECT_EQ(dialogs.box_owners[0], window->handle());
    runner.finish({folder.path() / "report (1).bin",
                   "report (1).bin",
                   "report.bin",
                   {},
                   1000,
                   std::string(64, 'b'),
                   0});
    // The run gets to its wait for the result only after the question has been answered, so
    // reaching the done stage also shows that the answer got back to the receiving thread.
    ASSERT_TRUE(run_messages_until([this] { return enabled() == kDone; }));
    runner.join();
    EXPECT_EQ(runner.existing_choice, ExistingFileChoice::keep_both);
}

TEST_F(ReceiveWindowTest, BrowseAndRememberedFolderAndSenders) {
    const std::wstring chosen = (folder.path() / L"收到").wstring();
    CreateDirectoryW(chosen.c_str(), nullptr);
    // Two answers for two clicks: the first chooses the new folder, the second cancels.
    dialogs.folder_answers = {chosen, std::nullopt};
    click(ReceivePart::browse_button);
    EXPECT_EQ(dialogs.start_folders, std::vector<std::wstring>{folder.path().wstring()});
    EXPECT_EQ(text_of(part(ReceivePart::folder_edit)), chosen);
    click(ReceivePart::browse_button);  // cancelled: the box keeps its folder
    EXPECT_EQ(text_of(part(ReceivePart::folder_edit)), chosen);

    start_receiving();
    SendMessageW(window->handle(), WM_CLOSE, 0, 0);  // the box's escape: go on
    dialogs.box_answers = {kStopAndClose};
    SendMessageW(window->handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(window->closed());

    // A new window reads the folder and the sender back from the registry.
    const RegistryReceiveMemory again{kTestKey};
    EXPECT_EQ(again.folder(), narrow_from_wide(chosen, CP_UTF8));
    EXPECT_EQ(again.senders(), std::vector<std::string>{"127.0.0.1:9925"});
    // The new window is complete before the assignment destroys the old one. It gets the temporary
    // folder as its default again, so finding the chosen one in the box shows that the remembered
    // folder goes first.
    window = std::make_unique<ReceiveWindow>(ReceiveWindowParts{dialogs, runner, memory},
                                             "Win32_tests", folder_utf8(), ReceiveArguments{});
    EXPECT_EQ(text_of(part(ReceivePart::folder_edit)), chosen);
    EXPECT_EQ(SendMessageW(part(ReceivePart::host_box), CB_GETCOUNT, 0, 0), 1);
}

TEST_F(ReceiveWindowTest, AFolderDroppedOnTheWindowIsWhereFilesGo) {
    const std::wstring dropped = (folder.path() / L"drop").wstring();
    CreateDirectoryW(dropped.c_str(), nullptr);
    // A drop as the shell hands it over: DROPFILES, then the wide paths, each
    // ended by a NUL, and one more NUL.
    const std::size_t bytes = sizeof(DROPFILES) + (dropped.size() + 2) * sizeof(wchar_t);
    // GHND makes the block movable and fills it with zeros. Copying the path without its NUL is
    // enough, because the two units left over at the end are already the two NULs that close the
    // list.
    const HGLOBAL memory_block = GlobalAlloc(GHND, bytes);
    ASSERT_NE(memory_block, nullptr);
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory_block));
    // pFiles is the distance in bytes from the start of the block to the first path, and fWide
    // says the paths are UTF-16. The path begins directly behind the structure.
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), dropped.c_str(),
                dropped.size() * sizeof(wchar_t));
    GlobalUnlock(memory_block);
    SendMessageW(window->handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory_block), 0);
    EXPECT_EQ(text_of(part(ReceivePart::folder_edit)), dropped);
}

// The taskbar button: green while receiving, yellow while stopping and once
// stopped with the part kept, red once failed, nothing when ready or done.
// A new receive shows as running whatever the last one's end was; the status
// text plays no part (each case's says the receive failed).
// The system's task dialog, shown by the receive window for each box (its
// own buttons, its details folded away), ends on Esc with the box's escape
// button, whichever it is.
TEST(SystemReceiveDialogsTest, EscEndsATaskDialogWithItsEscapeButton) {
    // Each box has a caption of its own, since the dialog is looked up by its caption and one from
    // an earlier round must not be taken for the present one. The four kinds of box are there to
    // cover different escape buttons and details.
    const ReceiveBox boxes[] = {
        existing_file_box({.path = "C:\\in\\a.bin", .shown_name = "a.bin"}, "Esc test 1"),
        close_while_receiving_box("Esc test 2"),
        failure_box(ReceiveFailure(ReceiveFailureKind::part_refused, "Refused"), "host:1",
                    "Esc test 3"),
        failure_box(ReceiveFailure(ReceiveFailureKind::disk_full, "No space at offset 512"),
                    "host:1", "Esc test 4"),
    };
    for (const ReceiveBox& box : boxes) {
        SCOPED_TRACE(box.caption);
        std::atomic<bool> found{false};
        std::atomic<bool> ended_by_esc{false};
        // show_box returns only when the dialog has ended, so the key must come from a second
        // thread. That thread looks for the dialog up to 200 times with 25 ms between, about 5
        // seconds, and gives up if none appears.
        std::thread presser([&] {
            const std::wstring caption = wide_from_utf8(box.caption);
            HWND dialog = nullptr;
            for (int i = 0; i < 200 && dialog == nullptr; ++i) {
                dialog = FindWindowW(L"#32770", caption.c_str());
                if (dialog == nullptr) std::this_thread::sleep_for(25ms);
            }
            if (dialog == nullptr) return;
            found = true;
            // Posted, so that the key passes through the dialog's own message loop like one from
            // the keyboard. Sent straight to the window procedure, it would bypass the loop, where
            // dialog keys are turned into commands.
            PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessageW(dialog, WM_KEYUP, VK_ESCAPE, 0);
            for (int i = 0; i < 200 && IsWindow(dialog); ++i) std::this_thread::sleep_for(25ms);
            ended_by_esc = !IsWindow(dialog);
            // Left open: its first button ends it, so that the test goes on.
            if (!ended_by_esc) PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(100, BN_CLICKED), 0);
        });
        const std::size_t pressed = SystemReceiveDialogs().show_box(nullptr, box);
        // Joined before the first ASSERT: leaving the function with the thread still joinable
        // would end the program. Only after the join are the two flags final.
        presser.join();
        ASSERT_TRUE(found) << "no dialog showed";
        EXPECT_TRUE(ended_by_esc);
        EXPECT_EQ(pressed, box.escape_button);
    }
}

// The last ending counts only in the ready stage: a failure gives error there, yet a new receive
// after that same failure shows as normal. The ready case without an ending expects none although
// the status text speaks of a failure, which shows that the text is not looked at.
TEST(TaskbarStateTest, FollowsTheStageAndHowTheLastReceiveEnded) {
    const struct {
        ReceiveStage stage;
        ReceiveEnding last_ending;
        TaskbarState expected;
    } cases[] = {
        {ReceiveStage::ready, ReceiveEnding::none, TaskbarState::none},
        {ReceiveStage::receiving, ReceiveEnding::none, TaskbarState::normal},
        {ReceiveStage::receiving, ReceiveEnding::failed, TaskbarState::normal},
        {ReceiveStage::stopping, ReceiveEnding::none, TaskbarState::paused},
        {ReceiveStage::ready, ReceiveEnding::stopped, TaskbarState::paused},
        {ReceiveStage::ready, ReceiveEnding::failed, TaskbarState::error},
        {ReceiveStage::ready, ReceiveEnding::whole, TaskbarState::none},
        {ReceiveStage::done, ReceiveEnding::whole, TaskbarState::none},
    };
    for (const auto& c : cases) {
        ReceiveWindowState state;
        state.stage = c.stage;
        state.last_ending = c.last_ending;
        state.enabled = receive_enabled(c.stage);
        state.status_text = receive_failed_status();  // whatever the stage
        EXPECT_EQ(taskbar_state(state), c.expected)
            << static_cast<int>(c.stage) << " " << static_cast<int>(c.last_ending);
    }
}

}  // namespace
}  // namespace filesend::win32::test
