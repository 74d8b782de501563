// The window driven by its messages: Send with a receiver fetching over
// loopback, the boxes, Browse, drops and closing.
#include "tests/win32/window_fixture.h"

// After <windows.h>, which they need.
#include <commctrl.h>
#include <shlobj.h>
#include <winsock2.h>

#include <atomic>
#include <cstring>
#include <stop_token>
#include <thread>

#include "core/status_texts.h"
#include "core/wide_text.h"

namespace filesend::win32::test {
namespace {

std::wstring wide(std::string_view text) { return wide_from_utf8(text); }

// A receiver on loopback: BEGIN, then every chunk one offset at a time,
// then END. It waits after the header until let_go is set, so that the
// window can be looked at while a receiver is connected. Every wait is
// bounded by the socket's timeout.
class Receiver {
public:
    Receiver(std::uint16_t port, std::size_t size) : port_(port), size_(size) {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
        thread_ = std::jthread([this] { run(); });
    }
    ~Receiver() {
        let_go = true;
        thread_.join();
        WSACleanup();
    }

    std::atomic<bool> let_go{false};
    std::atomic<bool> done{false};
    std::string header;
    std::string received;

private:
    bool send_line(SOCKET s, const std::string& line) {
        return send(s, line.data(), static_cast<int>(line.size()), 0) ==
               static_cast<int>(line.size());
    }
    bool receive(SOCKET s, std::size_t count, std::string& into) {
        std::string bytes(count, '\0');
        for (std::size_t got = 0; got < count;) {
            const int n = recv(s, bytes.data() + got, static_cast<int>(count - got), 0);
            if (n <= 0) return false;
            got += static_cast<std::size_t>(n);
        }
        into += bytes;
        return true;
    }
    void run() {
        const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        const DWORD timeout_ms = 10000;
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout_ms),
                   sizeof timeout_ms);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port_);
        if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            send_line(s, "BEGIN\r\n")) {
            for (char c = 0; header.size() < 200 && recv(s, &c, 1, 0) == 1;) {
                header += c;
                if (c == '\n') break;
            }
            for (int i = 0; i < 1000 && !let_go; ++i) Sleep(10);
            bool ok = true;
            for (std::size_t offset = 0; ok && offset < size_; offset += 32768) {
                ok = send_line(s, std::to_string(offset) + "\r\n") &&
                     receive(s, std::min<std::size_t>(32768, size_ - offset), received);
            }
            if (ok) send_line(s, "END\r\n");
        }
        done = true;
        // Stays connected until the window has shown the end.
        for (int i = 0; i < 1000 && !let_go; ++i) Sleep(10);
        closesocket(s);
    }

    std::uint16_t port_;
    std::size_t size_;
    std::jthread thread_;
};

TEST_F(WindowTest, SendServesTheFileToAReceiverAndShowsTheTransfer) {
    constexpr std::size_t kSize = 100000;  // three whole chunks and a part
    const std::wstring file = folder.make_file(L"數據.bin", kSize);
    const std::uint16_t port = free_port();
    press_send(file, port);

    EXPECT_EQ(enabled_buttons(), armed());
    EXPECT_EQ(focused_part(), Part::cancel_button);
    EXPECT_EQ(SendMessageW(part(Part::progress_bar), PBM_GETRANGE, FALSE, 0), kSize);
    const std::wstring where = L":" + std::to_wstring(port);
    EXPECT_NE(window->where_text().find(where), std::wstring::npos);
    const std::wstring every_address = window->where_tip_text();
    EXPECT_NE(every_address.find(window->where_text()), std::wstring::npos);

    Receiver receiver(port, kSize);
    ASSERT_TRUE(
        run_messages_until([&] { return window->status_text() == wide(kStatusPreparing); }));
    EXPECT_TRUE(run_messages_until(
        [&] { return window->where_text().find(L"1 ↓") != std::wstring::npos; }));
    receiver.let_go = true;
    ASSERT_TRUE(run_messages_until([&] { return receiver.done.load(); }));
    ASSERT_TRUE(
        run_messages_until([&] { return window->status_text() == wide(kStatusCompleted); }));

    EXPECT_EQ(receiver.header,
              std::to_string(kSize) + "|" + narrow_from_wide(L"數據.bin", CP_ACP) + "\r\n");
    ASSERT_EQ(receiver.received.size(), kSize);
    for (std::size_t i = 0; i < kSize; ++i) {
        ASSERT_EQ(receiver.received[i], pattern_byte(i)) << "byte " << i;
    }
    EXPECT_EQ(SendMessageW(part(Part::progress_bar), PBM_GETPOS, 0, 0), kSize);
    EXPECT_EQ(enabled_buttons(), idle());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(WindowTest, SendShowsTheBoxesThroughTheDialogsAndChangesNothingElse) {
    const std::wstring file = folder.make_file(L"a.bin", 10);
    struct Case {
        std::wstring file_name;
        std::wstring port;
        Box box;
    };
    const Case cases[] = {
        {L"", L"9925", {Box::Icon::none, "Win32_tests", std::string(kFileMissingMessage)}},
        {(folder.path() / L"missing.bin").wstring(),
         L"9925",
         {Box::Icon::none, "Win32_tests", std::string(kFileMissingMessage)}},
        {file, L"70000", {Box::Icon::error, "Win32_tests", "Port 70000 is outside 1 to 65535."}},
    };
    for (const Case& c : cases) {
        dialogs.boxes.clear();
        set_text(Part::file_name_edit, c.file_name);
        set_text(Part::port_edit, c.port);
        click(Part::send_button);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes.front(), c.box);
        EXPECT_EQ(dialogs.box_owners.back(), window->handle());
        EXPECT_EQ(window->status_text(), L"");
        EXPECT_EQ(window->where_text(), L"");
    }
    // The refused port leaves the file armed, as a failed start does.
    EXPECT_EQ(enabled_buttons(), armed());
    click(Part::cancel_button);
    EXPECT_EQ(enabled_buttons(), idle());
    EXPECT_EQ(window->status_text(), wide(kStatusCancelled));
}

TEST_F(WindowTest, BrowseFillsTheFileNameBoxAndReopensOnTheFileLastChosen) {
    dialogs.answers = {L"C:\\files\\first.bin", std::nullopt};
    click(Part::browse_button);
    EXPECT_EQ(text_of(part(Part::file_name_edit)), L"C:\\files\\first.bin");
    set_text(Part::file_name_edit, L"typed.bin");
    click(Part::browse_button);  // cancelled
    EXPECT_EQ(text_of(part(Part::file_name_edit)), L"typed.bin");
    EXPECT_EQ(dialogs.start_paths, (std::vector<std::wstring>{L"", L"C:\\files\\first.bin"}));
}

// A drop as the shell makes it: the paths, each ended by a zero, then one more.
HGLOBAL drop_of(const std::vector<std::wstring>& paths) {
    std::wstring list;
    for (const std::wstring& path : paths) list += path + L'\0';
    list += L'\0';
    const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

TEST_F(WindowTest, OneDroppedFileFillsTheFileNameBoxWhileBrowseIsEnabled) {
    const std::wstring first = folder.make_file(L"first.bin", 1);
    const std::wstring second = folder.make_file(L"second.bin", 1);
    struct Case {
        std::vector<std::wstring> dropped;
        bool armed;
        std::wstring expected;
    };
    const Case cases[] = {
        {{first}, false, first},
        {{first, second}, false, L"before"},
        {{folder.path().wstring()}, false, L"before"},
        {{second}, true, L"before"},
    };
    for (const Case& c : cases) {
        set_text(Part::file_name_edit, L"before");
        if (c.armed) window->controller().service().arm(narrow_from_wide(second, CP_UTF8));
        window->controller().refresh_now();
        // The window frees the drop, as a drop target must.
        SendMessageW(window->handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop_of(c.dropped)),
                     0);
        EXPECT_EQ(text_of(part(Part::file_name_edit)), c.expected);
        window->controller().service().cancel();
    }
}

TEST_F(WindowTest, ClosingStopsTheServiceAndDestroysTheWindow) {
    const std::wstring file = folder.make_file(L"served.bin", 40000);
    const std::uint16_t port = free_port();
    press_send(file, port);
    ASSERT_TRUE(window->controller().service().listening());
    Receiver receiver(port, 40000);
    ASSERT_TRUE(
        run_messages_until([&] { return window->status_text() == wide(kStatusPreparing); }));

    // The close box works while armed, when Exit is disabled.
    SendMessageW(window->handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(window->closed());
    EXPECT_FALSE(window->controller().service().listening());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(WindowTest, ExitClosesTheWindow) {
    click(Part::exit_button);
    EXPECT_TRUE(window->closed());
}

}  // namespace
}  // namespace filesend::win32::test
