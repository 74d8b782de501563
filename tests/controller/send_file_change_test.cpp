// The window's service when another program rewrites the file it offers:
// the window gives the old version up, as Cancel does, says so in its status
// bar, and the next Send offers the new version.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>

#include "client/fetch_client.h"
#include "client/fetch_error.h"
#include "controller/send_controller.h"
#include "core/status_texts.h"
#include "fake_send_view.h"
#include "tests/support/pattern.h"
#include "tests/support/ports.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/texts/language_scope.h"

namespace filesend::test_support {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kChunk = kMaxChunkSize;
// Six full chunks and a last one of 5 bytes, so the file does not end on a chunk boundary.
constexpr std::int64_t kFileSize = 6 * kChunk + 5;
constexpr SendEnabled kIdle{.browse = true, .send = true, .cancel = false, .exit = true};
constexpr SendEnabled kArmed{.browse = false, .send = false, .cancel = true, .exit = false};

// Fetches the first bytes of the offer over a new connection, up to `to` or the file's size if
// that is less. END is sent when the whole file was asked for. A FetchError passes through to the
// caller, which the test below relies on.
std::string fetch(std::uint16_t port, std::int64_t to) {
    FetchClient client("127.0.0.1", port, 5000ms);
    client.set_receive_timeout(5000ms);
    std::string received;
    // Ignores the offset and appends, so the result is right only if the bytes are handed over in
    // file order.
    const auto keep = [&](std::int64_t, std::span<const char> bytes) {
        received.append(bytes.data(), bytes.size());
    };
    const std::int64_t size = client.begin().size;
    client.fetch(0, std::min(to, size), 2, keep);
    if (to >= size) client.end();
    return received;
}

TEST(SendFileChange, TheWindowGivesTheOldVersionUpAndSendOffersTheNewOne) {
    TempDir folder;
    FakeSendView view;
    SendController controller{view, "filesend"};
    // The controller needs the view to be built, so the view gets its pointer back afterwards,
    // before the first refresh.
    view.controller = &controller;
    controller.refresh_now();
    const std::string path = folder.write_pattern_file("data.bin", kFileSize);
    const std::uint16_t port = free_port();
    controller.on_file_name_edited(path);
    controller.on_port_edited(std::to_string(port));
    controller.on_send_clicked();
    ASSERT_EQ(view.states.back().enabled, kArmed);

    FetchClient receiver("127.0.0.1", port, 5000ms);
    receiver.set_receive_timeout(5000ms);
    ASSERT_EQ(receiver.begin().size, kFileSize);
    // Takes the first chunk of the old version and keeps the connection, so the edit falls in the
    // middle of a transfer.
    receiver.fetch(0, kChunk, 1, [](std::int64_t, std::span<const char>) {});
    {
        // Opening for both reading and writing keeps the content, so the size stays the same and
        // six bytes at the start of the fourth chunk change. The block closes the file, which
        // flushes the write before the next fetch.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(3 * kChunk);
        file.write("edited", 6);
    }
    // The remaining range, from the second chunk on, includes the edited bytes.
    EXPECT_THROW(receiver.fetch(kChunk, kFileSize, 1, [](std::int64_t, std::span<const char>) {}),
                 FetchError);
    // The offer ends outside this thread, so the test waits for it before refreshing.
    ASSERT_TRUE(wait_until([&] { return !controller.service().display_state().armed; }));
    {
        // On a Chinese desktop, the transfer's own words; elsewhere they
        // still name the button as the window shows it.
        const LanguageScope chinese{Language::chinese};
        // The same state is drawn twice, here and after the scope has ended, and the two status
        // texts must differ.
        controller.refresh_now();
        EXPECT_EQ(view.states.back().status_text, kStatusFileChanged);
    }
    controller.refresh_now();
    EXPECT_NE(view.states.back().status_text, kStatusFileChanged);
    EXPECT_NE(view.states.back().status_text.find("傳送!"), std::string::npos);
    EXPECT_EQ(view.states.back().enabled, kIdle);
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_THROW(fetch(port, kFileSize), FetchError) << "nothing is offered until Send";

    // Neither box is edited again: the controller still has the name and port from the first Send.
    controller.on_send_clicked();
    EXPECT_EQ(view.states.back().enabled, kArmed);
    std::string expected = pattern_bytes(0, static_cast<std::size_t>(kFileSize));
    expected.replace(3 * kChunk, 6, "edited");
    // Compared inside EXPECT_TRUE so that a failure does not print both files' bytes.
    EXPECT_TRUE(fetch(port, kFileSize) == expected);
}

}  // namespace
}  // namespace filesend::test_support
