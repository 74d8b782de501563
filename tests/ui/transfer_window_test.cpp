// A real client over loopback fetching the armed file while the window
// follows; closing the window with clients connected.
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "core/connection.h"
#include "tests/support/loopback_client.h"
#include "window_fixture.h"

namespace filesend::test_support {
namespace {

// The longest answer these tests expect to one offset request; a file's last chunk may be shorter.
constexpr std::size_t kChunk = 32768;

// Arms a file through the window's own controls, then plays the receiver from the test body.
// Progress and status follow the client later, so tests wait for them through the event loop;
// results of a click are read at once.
class TransferWindowTest : public WindowTest {
protected:
    // Arms the file on a free port; returns the port.
    std::uint16_t arm(const QString& path) {
        const std::uint16_t port = free_port();
        press_send(path, QString::number(port));
        EXPECT_TRUE(window->service().listening());
        return port;
    }

    bool status_becomes(const QString& text) {
        return eventually([&] { return window->status_text() == text; });
    }

    // Asks for the chunk at the offset and checks its bytes.
    void fetch_chunk(LoopbackClient& client, const std::string& contents, std::size_t offset) {
        client.send_line(std::to_string(offset));
        // The offset must not pass the end, or the unsigned difference wraps. For 100000 bytes the
        // chunk at 98304 is 1696 long.
        const std::size_t length = std::min(kChunk, contents.size() - offset);
        const ReadResult chunk = client.receive(length);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(chunk.bytes.size(), length) << "offset " << offset;
        EXPECT_TRUE(chunk.bytes == contents.substr(offset, length)) << "offset " << offset;
    }
};

TEST_F(TransferWindowTest, TheWindowFollowsAClientFetchingTheWholeFile) {
    constexpr std::size_t kSize = 100000;
    const QString path = make_file(QStringLiteral("data.bin"), kSize);
    const std::string contents = file_contents(kSize);
    // arm() has to run first, since the client needs a listening port.
    LoopbackClient client(arm(path));

    client.send_line("BEGIN");
    const std::string header = "100000|data.bin\r\n";
    EXPECT_EQ(client.receive(header.size()).bytes, header);
    EXPECT_TRUE(status_becomes(QStringLiteral("准备传输...")));

    std::size_t sent = 0;
    for (std::size_t offset = 0; offset < kSize; offset += kChunk) {
        SCOPED_TRACE(offset);
        fetch_chunk(client, contents, offset);
        sent += std::min(kChunk, kSize - offset);
        // The text names the offset where the chunk starts, the bar the bytes sent so far: for the
        // last chunk 98304 and 100000.
        EXPECT_TRUE(status_becomes(QStringLiteral("当前传输位置%1/大小100000").arg(offset)));
        EXPECT_TRUE(eventually([&] { return progress_bar()->value() == int(sent); }));
    }
    EXPECT_EQ(progress_bar()->value(), progress_bar()->maximum());
    // Sending the last byte does not end the transfer; the file stays armed until END.
    expect_armed_buttons();

    client.send_line("END");
    EXPECT_TRUE(status_becomes(QStringLiteral("传输完成...")));
    // No wait here: the idle buttons must already show when the text does.
    expect_idle_buttons();
    // The probe's lock goes with the temporary at the end of the statement.
    EXPECT_TRUE(FileLock(path).held()) << "END releases the served file";
    EXPECT_EQ(progress_bar()->value(), int(kSize));
    EXPECT_TRUE(window->service().listening());
}

TEST_F(TransferWindowTest, CancelKeepsTheProgressAndTheServiceAndTheNextSendStartsAtZero) {
    constexpr std::size_t kSize = 50000;
    const QString path = make_file(QStringLiteral("data.bin"), kSize);
    const std::string contents = file_contents(kSize);
    const std::uint16_t port = arm(path);
    LoopbackClient client(port);
    fetch_chunk(client, contents, 0);
    ASSERT_TRUE(eventually([&] { return progress_bar()->value() == int(kChunk); }));

    cancel_button()->click();
    // click() runs the handler before it returns, so nothing needs waiting for.
    EXPECT_EQ(window->status_text(), QStringLiteral("传输取消..."));
    expect_idle_buttons();
    EXPECT_EQ(progress_bar()->value(), int(kChunk));
    EXPECT_TRUE(FileLock(path).held()) << "Cancel releases the served file";

    // The service still runs on its first port; the new port is not applied.
    press_send(path, QString::number(free_port()));
    expect_armed_buttons();
    // Arming again resets the bar but leaves the last status text.
    EXPECT_EQ(window->status_text(), QStringLiteral("传输取消..."));
    EXPECT_EQ(progress_bar()->value(), 0);
    EXPECT_EQ(window->service().port(), port);
    LoopbackClient second(port);
    fetch_chunk(second, contents, kChunk);
    // The bar counts bytes sent since arming, not the place in the file: the chunk at 32768 holds
    // 50000 - 32768 = 17232 bytes.
    EXPECT_TRUE(eventually([&] { return progress_bar()->value() == int(kSize - kChunk); }));
}

TEST_F(TransferWindowTest, ChunksOfTwoClientsAddUpAndStopAtTheMaximum) {
    constexpr std::size_t kSize = 40000;
    const QString path = make_file(QStringLiteral("data.bin"), kSize);
    const std::string contents = file_contents(kSize);
    const std::uint16_t port = arm(path);
    LoopbackClient first(port);
    LoopbackClient second(port);

    fetch_chunk(first, contents, 0);
    ASSERT_TRUE(eventually([&] { return progress_bar()->value() == int(kChunk); }));
    fetch_chunk(second, contents, 0);
    // Both clients take the same 32768 bytes; the sum 65536 is cut to the file's 40000.
    EXPECT_TRUE(eventually([&] { return progress_bar()->value() == int(kSize); }));
    EXPECT_EQ(progress_bar()->maximum(), int(kSize));
    EXPECT_EQ(window->display_state().progress_position, int(kSize));
}

TEST_F(TransferWindowTest, AnEndWhileIdleStillRunsCancel) {
    const QString path = make_file(QStringLiteral("data.bin"), 10);
    LoopbackClient client(arm(path));
    cancel_button()->click();
    ASSERT_FALSE(cancel_button()->isEnabled());

    // Cancel left the service running, so the connected client's END still arrives and replaces
    // the cancel text.
    client.send_line("END");
    EXPECT_TRUE(status_becomes(QStringLiteral("传输完成...")));
    expect_idle_buttons();
}

TEST_F(TransferWindowTest, BeginNamesTheArmedFileWhateverTheBoxSaysSince) {
    const QString path = make_file(QStringLiteral("data.bin"), 10);
    LoopbackClient client(arm(path));
    // Changes only the box; header and bytes below must come from the file armed before.
    file_name_edit()->setText(QStringLiteral("/elsewhere/其他.bin"));

    client.send_line("BEGIN");
    const std::string header = "10|data.bin\r\n";
    EXPECT_EQ(client.receive(header.size()).bytes, header);
    client.send_line("0");
    EXPECT_EQ(client.receive(10).bytes, file_contents(10));
}

TEST_F(TransferWindowTest, ClosingTheWindowEndsTheClientsConnectionsAndCloses) {
    const QString path = make_file(QStringLiteral("data.bin"), 10);
    const std::uint16_t port = arm(path);
    LoopbackClient fetching(port);
    fetching.send_line("BEGIN");
    ASSERT_EQ(fetching.receive(std::string("10|data.bin\r\n").size()).bytes, "10|data.bin\r\n");
    LoopbackClient silent(port);
    // Both connections must be counted before the close, one that has talked and one that never
    // sent a line.
    ASSERT_TRUE(eventually([&] { return window->service().receiver_count() == 2; }));
    // A window that was never shown would pass the isVisible check below without closing.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->service().listening());
    EXPECT_EQ(window->service().receiver_count(), 0u);
    EXPECT_TRUE(fetching.ends_silently(std::chrono::seconds(2)));
    EXPECT_TRUE(silent.ends_silently(std::chrono::seconds(2)));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// A receiver whose connection thread stays inside the observer until the
// gate opens, deaf to a stop, which only shuts its socket.
class StuckReceiver final : public ReceiverObserver {
public:
    void connected(ConnectionId, const std::string&) noexcept override {
        std::unique_lock lock(mutex_);
        // Set under the lock before waiting, so that entered() tells the test this thread is held
        // here. The wait gives the mutex up, which lets entered() and open() take it meanwhile.
        entered_ = true;
        // Bounded, so that a failing test cannot keep a thread for good.
        opened_cv_.wait_for(lock, std::chrono::seconds(30), [this] { return opened_; });
    }
    void answered(ConnectionId, Request) noexcept override {}
    void ended(ConnectionId, std::uint64_t, const std::string&) noexcept override {}

    bool entered() {
        std::lock_guard lock(mutex_);
        return entered_;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            // Stays set, so a connection arriving after open() passes straight through and the
            // scope guard's second call does no harm.
            opened_ = true;
        }
        opened_cv_.notify_all();
    }

private:
    // Guards both flags, which the test and the connection thread share.
    std::mutex mutex_;
    std::condition_variable opened_cv_;
    bool entered_ = false;
    bool opened_ = false;
};

// A connection thread that does not end within the stop wait makes the close
// fail: the error box shows it and the window stays; closing again retries.
TEST_F(TransferWindowTest, AStopThatTimesOutKeepsTheWindowOpenUntilAClosingRetrySucceeds) {
    StuckReceiver receiver;
    // Whatever happens below: the window goes before the receiver it calls,
    // and the receiver's thread is let go before that.
    const auto window_first = qScopeGuard([this] { window.reset(); });
    // Locals go in reverse order, so this guard, declared second, runs first.
    const auto open_on_exit = qScopeGuard([&receiver] { receiver.open(); });
    // Set before the client connects, because connected() is what holds the thread.
    window->service().set_receiver_observer(&receiver);
    const QString path = make_file(QStringLiteral("data.bin"), 10);
    LoopbackClient client(arm(path));
    // Closing before the thread is inside the observer could succeed at once and test nothing.
    ASSERT_TRUE(eventually([&] { return receiver.entered(); }));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    EXPECT_FALSE(window->close());  // waits the whole stop wait
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, ShownBox::Kind::Error);
    EXPECT_EQ(dialogs.boxes[0].caption, kTestTitle);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Terminate Thread Timeout."));
    EXPECT_TRUE(window->service().listening());
    EXPECT_FALSE(window->connect_address_text().isEmpty()) << "still listening";

    receiver.open();
    // The retry should find no connection left to wait for.
    ASSERT_TRUE(eventually([&] { return window->service().receiver_count() == 0; }));
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->service().listening());
    // Still the one box from the failed close; the retry adds none.
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

}  // namespace
}  // namespace filesend::test_support
