// The window driven by its messages: Send with a receiver fetching over
// loopback, the boxes, Browse, drops and closing.
#include "tests/win32/window_fixture.h"

// After <windows.h>, which they need.
#include <commctrl.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "base/wide_text.h"
#include "core/status_texts.h"
#include "protocol/chunk_size.h"
#include "tests/support/loopback_client.h"
#include "tests/support/ports.h"

namespace filesend::win32::test {
namespace {

// The status texts are kept in UTF-8 while the window hands out UTF-16, so the expected text is
// converted before the two are compared.
std::wstring wide(std::string_view text) { return wide_from_utf8(text); }

// A receiver on loopback: BEGIN, then every chunk one offset at a time,
// then END. It waits after the header until let_go is set, so that the
// window can be looked at while a receiver is connected. Every call is
// bounded by the client's timeout.
class Receiver {
public:
    // The thread starts inside this initialiser and uses the other members at once, so thread_ has
    // to stay the last one declared.
    Receiver(std::uint16_t port, std::size_t size)
        : port_(port), size_(size), thread_([this] { run(); }) {}
    // Runs also when a failed ASSERT leaves the test early. Setting let_go first ends the polling,
    // so that the join does not have to sit out the waits.
    ~Receiver() {
        let_go = true;
        thread_.join();
    }

    std::atomic<bool> let_go{false};
    // Set when the run is over, whether or not the whole file came. The strings below are plain
    // and written by the thread, so a test reads them only after it has seen this flag true.
    std::atomic<bool> done{false};
    std::string header;
    std::string received;

private:
    void wait_for_let_go() const {
        // At most 1000 sleeps of 10 ms, about ten seconds. After that the receiver goes on as if
        // it had been let go, so a failed test cannot hang here.
        for (int i = 0; i < 1000 && !let_go; ++i) Sleep(10);
    }
    void fetch(test_support::LoopbackClient& client) {
        client.send_line("BEGIN");
        // Read byte by byte so that nothing after the line end is taken. The cap of 200 bytes
        // stops a header that never ends.
        while (header.size() < 200 && !header.ends_with('\n')) {
            const test_support::ReadResult byte = client.receive(1);
            if (byte.bytes.empty()) return;
            header += byte.bytes;
        }
        wait_for_let_go();
        // Each chunk is asked for by its offset and only once the one before has arrived. The last
        // request expects just the remainder, and a size of 0 goes straight to END.
        for (std::size_t offset = 0; offset < size_; offset += kMaxChunkSize) {
            client.send_line(std::to_string(offset));
            const std::size_t wanted = std::min<std::size_t>(kMaxChunkSize, size_ - offset);
            const test_support::ReadResult chunk = client.receive(wanted);
            received += chunk.bytes;
            // A short chunk means that the connection ended or timed out. Leaving without END
            // keeps the transfer from counting as complete, and the test sees the missing bytes.
            if (chunk.bytes.size() < wanted) return;
        }
        client.send_line("END");
    }
    void run() {
        try {
            test_support::LoopbackClient client(port_, std::chrono::seconds(10));
            fetch(client);
            done = true;
            // Stays connected until the window has shown the end.
            wait_for_let_go();
        } catch (const std::runtime_error&) {
            // The window stopped serving: the test checks what arrived.
            done = true;
        }
    }

    std::uint16_t port_;
    std::size_t size_;
    std::jthread thread_;
};

TEST_F(WindowTest, SendServesTheFileToAReceiverAndShowsTheTransfer) {
    constexpr std::size_t kSize = 100000;  // three whole chunks and a part
    const std::wstring file = make_file(L"數據.bin", kSize);
    const std::uint16_t port = test_support::free_port();
    // The click is sent, not posted, so its handler has finished when this returns and the checks
    // below need no wait.
    press_send(file, port);

    EXPECT_EQ(send_enabled(), armed());
    EXPECT_EQ(focused_part(), SendPart::cancel_button);
    // FALSE asks for the upper limit of the range, so the bar counts in bytes of the file.
    EXPECT_EQ(SendMessageW(part(SendPart::progress_bar), PBM_GETRANGE, FALSE, 0), kSize);
    const std::wstring where = L":" + std::to_wstring(port);
    EXPECT_NE(window->where_text().find(where), std::wstring::npos);
    const std::wstring every_address = window->where_tip_text();
    EXPECT_NE(every_address.find(window->where_text()), std::wstring::npos);

    // The receiver runs on its own thread because this one has to keep running the window's
    // messages.
    Receiver receiver(port, kSize);
    // The receiver holds still after the header. Without that pause the transfer could be over
    // before the window was looked at, and this status would be missed.
    ASSERT_TRUE(
        run_messages_until([&] { return window->status_text() == wide(kStatusPreparing); }));
    EXPECT_TRUE(run_messages_until(
        [&] { return window->where_text().find(L"1 ↓") != std::wstring::npos; }));
    receiver.let_go = true;
    ASSERT_TRUE(run_messages_until([&] { return receiver.done.load(); }));
    ASSERT_TRUE(
        run_messages_until([&] { return window->status_text() == wide(kStatusCompleted); }));

    // The header is the size, a bar, the name in the system's ANSI code page and a line end. The
    // expected name goes through the same conversion, so the check holds whatever that code page
    // is.
    EXPECT_EQ(receiver.header,
              std::to_string(kSize) + "|" + narrow_from_wide(L"數據.bin", CP_ACP) + "\r\n");
    // The size is asserted first so that the loop below cannot index past the end. An ASSERT
    // inside the loop then stops at the first wrong byte rather than reporting thousands.
    ASSERT_EQ(receiver.received.size(), kSize);
    for (std::size_t i = 0; i < kSize; ++i) {
        ASSERT_EQ(receiver.received[i], test_support::pattern_byte(std::int64_t(i)))
            << "byte " << i;
    }
    EXPECT_EQ(SendMessageW(part(SendPart::progress_bar), PBM_GETPOS, 0, 0), kSize);
    EXPECT_EQ(send_enabled(), idle());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(WindowTest, SendShowsTheBoxesThroughTheDialogsAndChangesNothingElse) {
    const std::wstring file = make_file(L"a.bin", 10);
    struct Case {
        std::wstring file_name;
        std::wstring port;
        SendBox box;
    };
    const Case cases[] = {
        {L"", L"9925", {SendBox::Icon::none, "Win32_tests", std::string(kFileMissingMessage)}},
        {(folder.path() / L"missing.bin").wstring(),
         L"9925",
         {SendBox::Icon::none, "Win32_tests", std::string(kFileMissingMessage)}},
        {file,
         L"70000",
         {SendBox::Icon::error, "Win32_tests", "Port 70000 is outside 1 to 65535."}},
    };
    // The refused port has to be the last case: it leaves the file armed, which disables Send for
    // whatever would follow.
    for (const Case& c : cases) {
        dialogs.boxes.clear();
        set_text(SendPart::file_name_edit, c.file_name);
        set_text(SendPart::port_edit, c.port);
        click(SendPart::send_button);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes.front(), c.box);
        // Only boxes is cleared between the cases, so the owner of the newest box is the last
        // entry, not the first.
        EXPECT_EQ(dialogs.box_owners.back(), window->handle());
        EXPECT_EQ(window->status_text(), L"");
        EXPECT_EQ(window->where_text(), L"");
    }
    // The refused port leaves the file armed, as a failed start does.
    EXPECT_EQ(send_enabled(), armed());
    click(SendPart::cancel_button);
    EXPECT_EQ(send_enabled(), idle());
    EXPECT_EQ(window->status_text(), wide(kStatusCancelled));
}

TEST_F(WindowTest, BrowseFillsTheFileNameBoxAndReopensOnTheFileLastChosen) {
    // The script has one chosen file and then a cancel. The cancel must leave the typed name
    // alone, and the second start path must be the file chosen earlier, not what was typed since.
    dialogs.answers = {L"C:\\files\\first.bin", std::nullopt};
    click(SendPart::browse_button);
    EXPECT_EQ(window_text(part(SendPart::file_name_edit)), L"C:\\files\\first.bin");
    set_text(SendPart::file_name_edit, L"typed.bin");
    click(SendPart::browse_button);  // cancelled
    EXPECT_EQ(window_text(part(SendPart::file_name_edit)), L"typed.bin");
    EXPECT_EQ(dialogs.start_paths, (std::vector<std::wstring>{L"", L"C:\\files\\first.bin"}));
}

// A drop as the shell makes it: the paths, each ended by a zero, then one more.
HGLOBAL drop_of(const std::vector<std::wstring>& paths) {
    // For the paths "a" and "bc" the list is a, 0, b, c, 0, 0: six characters, or 12 bytes behind
    // the DROPFILES header. The last zero marks the end of the list.
    std::wstring list;
    for (const std::wstring& path : paths) list += path + L'\0';
    list += L'\0';
    const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    // GHND gives movable memory filled with zeros, so the fields of DROPFILES not set below are
    // zero.
    const HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // The offset of the list, counted in bytes from the start of the structure. It must agree with
    // where memcpy puts the text.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

TEST_F(WindowTest, OneDroppedFileFillsTheFileNameBoxWhileBrowseIsEnabled) {
    const std::wstring first = make_file(L"first.bin", 1);
    const std::wstring second = make_file(L"second.bin", 1);
    struct Case {
        std::vector<std::wstring> dropped;
        bool armed;
        std::wstring expected;
    };
    // Only a single file is taken. Two files, a folder, or a file dropped while another is armed
    // leave the old text in place.
    const Case cases[] = {
        {{first}, false, first},
        {{first, second}, false, L"before"},
        {{folder.path().wstring()}, false, L"before"},
        {{second}, true, L"before"},
    };
    for (const Case& c : cases) {
        set_text(SendPart::file_name_edit, L"before");
        // Arms the service directly, past the Send button, so the window learns of it only through
        // the refresh that follows.
        if (c.armed) window->controller().service().arm(narrow_from_wide(second, CP_UTF8));
        window->controller().refresh_now();
        // The window frees the drop, as a drop target must.
        SendMessageW(window->handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop_of(c.dropped)),
                     0);
        EXPECT_EQ(window_text(part(SendPart::file_name_edit)), c.expected);
        // Disarms for the next case; the refresh there brings the buttons up to date before its
        // drop.
        window->controller().service().cancel();
    }
}

TEST_F(WindowTest, ClosingStopsTheServiceAndDestroysTheWindow) {
    const std::wstring file = make_file(L"served.bin", 40000);
    const std::uint16_t port = test_support::free_port();
    press_send(file, port);
    ASSERT_TRUE(window->controller().service().listening());
    // Held after the header, this receiver keeps the transfer unfinished while the window is
    // closed. Its destructor lets it go at the end of the test, and it then ends on a failed call
    // or a short read.
    Receiver receiver(port, 40000);
    ASSERT_TRUE(
        run_messages_until([&] { return window->status_text() == wide(kStatusPreparing); }));

    // The close box works while armed, when Exit is disabled.
    SendMessageW(window->handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(window->closed());
    // The SendWindow object outlives the window it made, so its controller can still be asked.
    EXPECT_FALSE(window->controller().service().listening());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(WindowTest, ExitClosesTheWindow) {
    click(SendPart::exit_button);
    EXPECT_TRUE(window->closed());
}

}  // namespace
}  // namespace filesend::win32::test
