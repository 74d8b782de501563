// The receive window's controller with the real worker and the receiving
// library, end to end against real senders on 127.0.0.1: the send window's
// service in this process and the filesend-serve program as a child. The
// view is the fake one, its boxes answered from the test's script; what
// arrives is compared with the sent file by SHA-256.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/client_socket.h"
#include "client/fetch_error.h"
#include "controller/folder_space.h"
#include "controller/receive_controller.h"
#include "controller/receive_texts.h"
#include "controller/receive_worker.h"
#include "fake_receive_view.h"
#include "service/file_service.h"
#include "tests/support/changing_file.h"
#include "tests/support/child_process.h"
#include "tests/support/connect_table.h"
#include "tests/support/scripted_server.h"
#include "tests/support/sha256.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_socket.h"
#include "tests/support/wait_until.h"
#include "tests/texts/language_scope.h"
#include "tests/tools/serve/serve_child.h"

namespace filesend::test_support {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kRunLimit{30000};
constexpr std::int64_t kFileSize = 4 * 1024 * 1024 + 123;  // 129 chunks, the last a short one

std::string utf8_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The real worker, whose receiving thread can be held inside the first
// progress event that reports bytes in place, as a slow disk would hold it,
// until the receive is stopped (or 10 s pass). It counts the ranges a
// continued part was verified at.
class HoldingWorker final : public ReceiveRunner, private ReceiveEvents {
public:
    void hold_next_run() { hold_ = true; }
    bool held() {
        const std::lock_guard lock(mutex_);
        return held_;
    }
    std::size_t verified_ranges() {
        const std::lock_guard lock(mutex_);
        return verified_ranges_;
    }

    void start(const ReceiveRequest& request, ReceiveEvents& events) override {
        events_ = &events;
        {
            const std::lock_guard lock(mutex_);
            held_ = false;
            released_ = false;
            verified_ranges_ = 0;
        }
        worker_.start(request, *this);
    }
    void stop() override {
        worker_.stop();
        {
            const std::lock_guard lock(mutex_);
            released_ = true;
        }
        release_.notify_all();
    }
    void join() override { worker_.join(); }

private:
    void on_progress(const ReceiveProgress& progress) override {
        events_->on_progress(progress);
        if (!hold_ || progress.phase != ReceivePhase::receiving ||
            progress.done <= progress.resumed_from) {
            return;
        }
        hold_ = false;
        std::unique_lock lock(mutex_);
        held_ = true;
        release_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
    }
    ExistingFileChoice on_existing_file(const ExistingFile& existing) override {
        return events_->on_existing_file(existing);
    }
    PartChoice on_part_found(const FoundPart& part) override {
        return events_->on_part_found(part);
    }
    bool on_space_needed(const SpaceNeeded& needed) override {
        return events_->on_space_needed(needed);
    }
    void on_part_verified(const FoundPart& part, const std::vector<ByteRange>& ranges) override {
        {
            const std::lock_guard lock(mutex_);
            verified_ranges_ += ranges.size();
        }
        events_->on_part_verified(part, ranges);
    }
    void on_finished(const ReceiveResult& result) override { events_->on_finished(result); }
    void on_failed(const ReceiveFailure& failure) override { events_->on_failed(failure); }

    std::atomic<bool> hold_{false};
    ReceiveEvents* events_ = nullptr;
    std::mutex mutex_;
    std::condition_variable release_;
    bool held_ = false;
    bool released_ = false;
    std::size_t verified_ranges_ = 0;
    ReceiveWorker worker_;  // last: joined before what its thread calls goes away
};

// Answers each chunk a little late, so that a receive from the service takes
// at least a few hundred milliseconds and the library reports bytes in
// place before the end.
class SlowChunks final : public ReceiverObserver {
public:
    void answered(ConnectionId, Request request) noexcept override {
        if (request == Request::chunk) std::this_thread::sleep_for(milliseconds(3));
    }
    void connected(ConnectionId, const std::string&) noexcept override {}
    void ended(ConnectionId, std::uint64_t, const std::string&) noexcept override {}
};

// A sender on 127.0.0.1 that never answers a connect: a listener that
// accepts nobody, its queue filled, so that the system drops the next
// handshake and the connect waits. Not ready where the system refuses such
// a connect instead.
class SilentSender {
public:
    static constexpr int kMostFillers = 8;

    SilentSender() : listener_(TestSocket::listen_on_loopback(0)) {
        for (int i = 0; i < kMostFillers; ++i) {
            try {
                fillers_.emplace_back("127.0.0.1", port(), milliseconds(300));
            } catch (const FetchConnectFailed& failed) {
                ready_ = failed.reason() == FetchConnectFailed::Reason::timed_out;
                return;
            }
        }
    }
    bool ready() const { return ready_; }
    std::uint16_t port() const { return listener_.local_port(); }

private:
    TestSocket listener_;
    std::vector<ClientSocket> fillers_;
    bool ready_ = false;
};

class ReceiveEndToEndTest : public ::testing::Test {
protected:
    ReceiveEndToEndTest() {
        view.controller = &controller;
        source_file = source.write_pattern_file("report.bin", kFileSize);
        source_sha256 = sha256_of_file(source_file);
        controller.start({});
    }

    // The service of the send window, serving the source file on a free
    // port of 127.0.0.1; its chunks come slowly.
    std::uint16_t start_service(ReceiverObserver* observer = nullptr) {
        service.set_receiver_observer(observer ? observer : &slow_chunks);
        EXPECT_TRUE(service.arm(source_file));
        service.start_on_any_port("127.0.0.1");
        return service.port();
    }

    // filesend-serve serving the same file as a child, on a free port.
    std::uint16_t start_serve_program() {
        std::uint16_t port = 0;
        serve = start_serve_child(
            {FILESEND_SERVE_PATH, source.path(), logs.path(), milliseconds(10000)}, source_file,
            port, {"--bind", "127.0.0.1"});
        return port;
    }

    // Types the sender and the folder into the boxes and presses Receive.
    void press_receive(std::uint16_t port) {
        view.set_host_text("127.0.0.1:" + std::to_string(port));
        view.set_folder_text(utf8_of(downloads.path()));
        controller.on_receive_clicked();
        // A run that fails at once (a sender offering nothing) may have
        // ended already in the refresh that follows the press, with its box.
        const ReceiveStage stage = controller.stage();
        ASSERT_TRUE(stage == ReceiveStage::receiving || stage == ReceiveStage::done ||
                    !view.boxes.empty())
            << "stage " << static_cast<int>(stage);
    }

    // Refreshes as the window's timer would, answering the boxes, until
    // the run has ended (or the limit passed).
    bool run_to_end() {
        return wait_until(
            [&] {
                controller.refresh_now();
                return controller.stage() == ReceiveStage::ready ||
                       controller.stage() == ReceiveStage::done;
            },
            kRunLimit);
    }

    // A receive that ended with the file whole: its name's bytes are the
    // source's, and the window's row shows their digest.
    void expect_received_whole(const std::string& name) {
        ASSERT_EQ(controller.stage(), ReceiveStage::done)
            << (view.boxes.empty() ? std::string() : view.boxes.back().text);
        const std::filesystem::path saved = downloads.path() / name;
        ASSERT_TRUE(std::filesystem::is_regular_file(saved)) << name;
        EXPECT_EQ(std::filesystem::file_size(saved), static_cast<std::uintmax_t>(kFileSize));
        EXPECT_EQ(sha256_of_file(saved), source_sha256);
        EXPECT_EQ(view.shown().received.sha256_hex, source_sha256);
        EXPECT_EQ(view.shown().status_text, receive_done_status() + " " + name);
        EXPECT_FALSE(std::filesystem::exists(downloads.path() / (name + ".part")));
    }

    // Receives until the worker holds the run with bytes in place, then
    // presses Cancel: the run ends stopped, its part kept.
    void receive_and_cancel_midway(std::uint16_t port) {
        worker.hold_next_run();
        press_receive(port);
        // Held is read before the refresh: the progress event that held the
        // run was handed on before it, so this refresh shows its bytes.
        ASSERT_TRUE(wait_until(
            [&] {
                const bool held = worker.held();
                controller.refresh_now();
                return held;
            },
            kRunLimit));
        EXPECT_GT(view.shown().progress_position, 0);
        EXPECT_LT(view.shown().progress_position, 1000);
        controller.on_cancel_clicked();
        EXPECT_EQ(view.shown().status_text, stopping_status());
        ASSERT_TRUE(run_to_end());
        EXPECT_EQ(controller.stage(), ReceiveStage::ready);
        EXPECT_EQ(view.shown().status_text, receive_stopped_status());
        ASSERT_FALSE(view.boxes.empty());
        EXPECT_TRUE(
            view.boxes.back().text.starts_with("The receive was stopped.\n\nThe part received ("))
            << view.boxes.back().text;
        EXPECT_TRUE(contains(view.boxes.back().text, "is kept as \"report.bin.part\""))
            << view.boxes.back().text;
        EXPECT_TRUE(contains(view.boxes.back().text, "接收! continues it where it stopped."))
            << view.boxes.back().text;
        EXPECT_FALSE(std::filesystem::exists(downloads.path() / "report.bin"));
        ASSERT_TRUE(std::filesystem::exists(downloads.path() / "report.bin.part"));
    }

    LanguageScope english{Language::english};
    TempDir source;
    TempDir downloads;
    TempDir logs;
    std::string source_file;
    std::string source_sha256;
    SlowChunks slow_chunks;
    // Before the service: its connections may tell it of chunks until the
    // service is gone.
    std::optional<ChangingFile> changing_file;
    FileService service;
    std::unique_ptr<ChildProcess> serve;
    FakeReceiveView view;
    HoldingWorker worker;
    FakeReceiveMemory memory;
    std::optional<std::int64_t> free_bytes;  // what the folder has free; none: its own figure
    // Last: stops and joins a run still going before the rest goes away.
    ReceiveController controller{view,
                                 worker,
                                 memory,
                                 "Filesend-receive",
                                 utf8_of(downloads.path()),
                                 ReceiveRate::Clock::now,
                                 [this](const std::filesystem::path& folder) {
                                     return free_bytes ? free_bytes : folder_free_space(folder);
                                 }};
};

TEST_F(ReceiveEndToEndTest, FromTheSendWindowsServiceTheFileArrivesWholeWithItsDigest) {
    press_receive(start_service());
    ASSERT_TRUE(run_to_end());
    expect_received_whole("report.bin");
    EXPECT_TRUE(view.boxes.empty()) << view.boxes[0].text;
    // END released the file on the sender.
    EXPECT_TRUE(wait_until([&] { return !service.display_state().armed; }));
}

TEST_F(ReceiveEndToEndTest, FromFilesendServeTheFileArrivesWholeWithItsDigest) {
    const std::uint16_t port = start_serve_program();
    ASSERT_NE(serve, nullptr);
    press_receive(port);
    ASSERT_TRUE(run_to_end());
    expect_received_whole("report.bin");
    EXPECT_TRUE(view.boxes.empty()) << view.boxes[0].text;
}

TEST_F(ReceiveEndToEndTest, TooLittleFreeSpaceIsAskedBeforeAnythingIsWrittenAndMayBeIgnored) {
    const std::uint16_t port = start_service();
    free_bytes = 1024;
    press_receive(port);  // the box's escape button: stop
    ASSERT_TRUE(run_to_end());
    ASSERT_EQ(view.boxes.size(), 2u);
    EXPECT_EQ(view.boxes[0].buttons[kReceiveAnyway], "Receive anyway");
    for (const std::string& word : {std::string("1.0 KiB"), std::string("4.0 MiB")}) {
        EXPECT_TRUE(contains(view.boxes[0].text, word)) << word << " in " << view.boxes[0].text;
    }
    EXPECT_EQ(view.boxes[1].icon, ReceiveBox::Icon::information) << view.boxes[1].text;
    EXPECT_EQ(view.shown().status_text, receive_stopped_status());
    EXPECT_TRUE(std::filesystem::is_empty(downloads.path())) << "nothing is written";

    view.boxes.clear();
    view.answer_box(kReceiveAnyway);
    press_receive(port);
    ASSERT_TRUE(run_to_end());
    expect_received_whole("report.bin");
    EXPECT_EQ(view.boxes.size(), 1u);
}

TEST_F(ReceiveEndToEndTest, CancelKeepsThePartAndALaterReceiveContinuesItVerified) {
    const std::uint16_t port = start_service();
    receive_and_cancel_midway(port);
    EXPECT_TRUE(service.display_state().armed);  // no END: the sender still offers it

    view.boxes.clear();
    view.answer_box(kResume);
    press_receive(port);
    ASSERT_TRUE(run_to_end());
    ASSERT_GE(view.boxes.size(), 1u);
    EXPECT_TRUE(view.boxes[0].text.starts_with(
        "A part of this file from this sender is in the folder: \"report.bin.part\""))
        << view.boxes[0].text;
    EXPECT_GT(worker.verified_ranges(), 0u);
    expect_received_whole("report.bin");
    EXPECT_EQ(view.boxes.size(), 1u) << view.boxes.back().text;
}

TEST_F(ReceiveEndToEndTest, APartCancelledFromOneSenderIsContinuedFromFilesendServeVerified) {
    receive_and_cancel_midway(start_service());
    service.cancel();  // releases the file for the other sender
    service.stop();

    const std::uint16_t port = start_serve_program();
    ASSERT_NE(serve, nullptr);
    view.boxes.clear();
    view.answer_box(kResume);
    press_receive(port);
    ASSERT_TRUE(run_to_end());
    EXPECT_GT(worker.verified_ranges(), 0u);
    expect_received_whole("report.bin");
    EXPECT_EQ(view.boxes.size(), 1u) << view.boxes.back().text;
}

TEST_F(ReceiveEndToEndTest, APartThatFailsTheCheckIsLeftAndStartingOverSavesUnderANewName) {
    // A part of the same size whose bytes are another file's.
    const std::filesystem::path part = downloads.path() / "report.bin.part";
    {
        const std::uint16_t port = start_service();
        receive_and_cancel_midway(port);
        service.cancel();  // releases the file for the other sender
        service.stop();
    }
    const std::string other = std::string(16 * 1024, 'x');
    {
        std::fstream overwrite(part, std::ios::in | std::ios::out | std::ios::binary);
        overwrite.write(other.data(), static_cast<std::streamsize>(other.size()));
    }
    const std::string part_sha256 = sha256_of_file(part);

    const std::uint16_t port = start_serve_program();
    ASSERT_NE(serve, nullptr);
    view.boxes.clear();
    view.answer_box(kResume);
    view.answer_box(kStartOverAsNew);
    press_receive(port);
    ASSERT_TRUE(run_to_end());  // through the refused part and the second run
    ASSERT_GE(view.boxes.size(), 2u);
    EXPECT_TRUE(contains(view.boxes[1].details, "does not match the file on the server"))
        << view.boxes[1].details;
    EXPECT_EQ(view.boxes[1].buttons, (std::vector<std::string>{"另存新檔", "OK"}));
    expect_received_whole("report (1).bin");
    EXPECT_EQ(sha256_of_file(part), part_sha256);  // left as it was
    EXPECT_FALSE(std::filesystem::exists(downloads.path() / "report.bin"));
}

// The file is rewritten in place on the sender mid-receive, where the
// samples of a continued part would not look. The receive fails as a
// change, and its part is never offered for continuing: once the sender
// offers the new version, starting over empties that part in place, and
// what arrives is the new version, exact.
TEST_F(ReceiveEndToEndTest, APartOfAFileChangedOnTheSenderIsStartedOverInPlace) {
    ChangingFile& changing = changing_file.emplace(source_file, 24);
    const std::uint16_t port = start_service(&changing);
    if (!std::fstream(source_file, std::ios::in | std::ios::out | std::ios::binary)) {
        GTEST_SKIP() << "the sender holds the file it offers to itself: nothing can change it";
    }
    press_receive(port);
    ASSERT_TRUE(run_to_end());
    ASSERT_TRUE(changing.changed());
    EXPECT_EQ(controller.stage(), ReceiveStage::ready);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_TRUE(contains(view.boxes[0].text, "The file changed on the sender"))
        << view.boxes[0].text;
    const std::filesystem::path part = downloads.path() / "report.bin.part";
    ASSERT_TRUE(std::filesystem::exists(part));
    EXPECT_GT(std::filesystem::file_size(part),
              static_cast<std::uintmax_t>(ChangingFile::kFrom + ChangingFile::kLength));

    service.cancel();  // Cancel, then Send: the new version is offered
    ASSERT_TRUE(service.arm(source_file));
    source_sha256 = sha256_of_file(source_file);
    view.boxes.clear();
    view.answer_box(kStartOverInPlace);
    press_receive(port);
    ASSERT_TRUE(run_to_end());
    ASSERT_GE(view.boxes.size(), 1u);
    EXPECT_TRUE(view.boxes[0].text.starts_with(
        "A part of an older version of this file is in the folder: \"report.bin.part\""))
        << view.boxes[0].text;
    EXPECT_EQ(view.boxes[0].buttons, (std::vector<std::string>{"Start over", "Stop"}));
    EXPECT_EQ(worker.verified_ranges(), 0u);
    expect_received_whole("report.bin");
    EXPECT_EQ(view.boxes.size(), 1u) << view.boxes.back().text;
    EXPECT_FALSE(std::filesystem::exists(downloads.path() / "report (1).bin.part"));
    EXPECT_FALSE(std::filesystem::exists(downloads.path() / "report (1).bin"));
}

// A receive kept both files, then was cancelled: its part is
// "report (1).bin.part". Receiving again from the same sender finds that
// part, offers to continue it, and finishes it under that name.
TEST_F(ReceiveEndToEndTest, APartKeptUnderAKeepBothNameIsContinued) {
    const std::filesystem::path mine = downloads.path() / "report.bin";
    std::ofstream(mine, std::ios::binary) << "the user's own file";
    const std::uint16_t port = start_service();
    view.answer_box(kKeepBoth);
    worker.hold_next_run();
    press_receive(port);
    ASSERT_TRUE(wait_until(
        [&] {
            const bool held = worker.held();
            controller.refresh_now();
            return held;
        },
        kRunLimit));
    controller.on_cancel_clicked();
    ASSERT_TRUE(run_to_end());
    ASSERT_TRUE(std::filesystem::exists(downloads.path() / "report (1).bin.part"));

    view.boxes.clear();
    view.answer_box(kResume);
    press_receive(port);
    ASSERT_TRUE(run_to_end());
    ASSERT_GE(view.boxes.size(), 1u);
    EXPECT_TRUE(view.boxes[0].text.starts_with(
        "A part of this file from this sender is in the folder: \"report (1).bin.part\""))
        << view.boxes[0].text;
    EXPECT_GT(worker.verified_ranges(), 0u);
    expect_received_whole("report (1).bin");
    EXPECT_FALSE(std::filesystem::exists(downloads.path() / "report (2).bin"));
    EXPECT_EQ(sha256_of_file(mine), sha256_of("the user's own file"));
}

TEST_F(ReceiveEndToEndTest, AnExistingFileIsNeverReplacedUnlessAsked) {
    const std::uint16_t port = start_serve_program();
    ASSERT_NE(serve, nullptr);
    const std::filesystem::path users_file = downloads.path() / "report.bin";
    const std::string users_bytes = "the user's own report\n";
    {
        std::ofstream out(users_file, std::ios::binary);
        out << users_bytes;
    }
    // Stop: nothing is written, the user's file is as it was.
    view.answer_box(kStopOnExisting);
    press_receive(port);
    ASSERT_TRUE(run_to_end());
    EXPECT_EQ(controller.stage(), ReceiveStage::ready);
    ASSERT_EQ(view.boxes.size(), 2u);
    EXPECT_EQ(view.boxes[0].buttons, (std::vector<std::string>{"Keep both", "Replace", "Stop"}));
    // A long path is cut in its middle; its start and its name stay.
    EXPECT_TRUE(view.boxes[0].text.starts_with("\"" + utf8_of(users_file).substr(0, 8)))
        << view.boxes[0].text;
    EXPECT_TRUE(contains(view.boxes[0].text, "report.bin\" already exists in \""))
        << view.boxes[0].text;
    EXPECT_EQ(read_file(users_file), users_bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(downloads.path()),
                            std::filesystem::directory_iterator()),
              1);

    // Keep both: the file is saved as "NAME (1).ext" and the user's stays.
    view.boxes.clear();
    view.answer_box(kKeepBoth);
    press_receive(port);
    ASSERT_TRUE(run_to_end());
    expect_received_whole("report (1).bin");
    EXPECT_EQ(read_file(users_file), users_bytes);
    ASSERT_EQ(view.boxes.size(), 2u);  // the question, then what became of the name
    EXPECT_TRUE(contains(view.boxes[1].text, "The file is saved as \"report (1).bin\""))
        << view.boxes[1].text;
}

// A sender that goes away mid-file, whichever of the receive's sends and
// receives meets its end first, leaves a part the window offers to
// continue, and continuing it from the real sender gives the whole file.
// When the sender can no longer give the file, the box says it changed.
TEST_F(ReceiveEndToEndTest, ASenderThatGoesAwayMidFileLeavesAPartToContinue) {
    struct Case {
        const char* what;
        std::int64_t stop_after;
        AfterStop after;
        bool file_changed;
        ReceiveBox::Icon icon;
        std::string says;
    };
    const Case cases[] = {
        {"resets right after its last bytes", 3 * 32768, AfterStop::reset, false,
         ReceiveBox::Icon::warning, "The sender went away before the file was whole."},
        {"closes mid-chunk", 40000, AfterStop::close, false, ReceiveBox::Icon::warning,
         "The sender went away before the file was whole."},
        {"resets, and the file changed there", 3 * 32768, AfterStop::reset, true,
         ReceiveBox::Icon::error, "The file changed on the sender while it was being received"},
    };
    // From memory: the service holds the served file to itself.
    const ServedContent offered = content_of(read_file(source_file));
    const std::uint16_t port = start_service();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(downloads.path());
        std::filesystem::create_directory(downloads.path());
        view.boxes.clear();
        {
            int connection = 0;
            const auto first = file_server_script("report.bin", offered, c.stop_after, c.after);
            const auto probe = file_server_script("report.bin", offered);
            ScriptedServer sender(
                [&](ScriptPeer& peer) {
                    if (++connection == 1) return first(peer);
                    if (!c.file_changed) return probe(peer);
                    if (peer.read_line() != "BEGIN") return;
                    peer.send(std::to_string(kFileSize) + "|report.bin\r\n");
                    peer.read_line();
                },
                ScriptedServer::kTimeout, 2);
            press_receive(sender.port());
            ASSERT_TRUE(run_to_end());
        }
        EXPECT_EQ(controller.stage(), ReceiveStage::ready);
        EXPECT_EQ(view.shown().status_text, receive_failed_status());
        ASSERT_EQ(view.boxes.size(), 1u);
        const ReceiveBox& box = view.boxes[0];
        EXPECT_EQ(box.icon, c.icon) << box.text;
        EXPECT_TRUE(contains(box.text, c.says)) << box.text;
        EXPECT_TRUE(contains(box.text, "is kept as \"report.bin.part\"")) << box.text;
        EXPECT_EQ(contains(box.text, "接收! continues it where it stopped."), !c.file_changed)
            << box.text;
        EXPECT_FALSE(contains(box.text, "protocol")) << box.text;
        EXPECT_FALSE(contains(box.text, "Sending")) << box.text;
        if (c.file_changed) continue;

        view.boxes.clear();
        view.answer_box(kResume);
        press_receive(port);
        ASSERT_TRUE(run_to_end());
        ASSERT_GE(view.boxes.size(), 1u);
        // The part's record names the sender that went away, whose port the
        // service serving the file now does not have.
        EXPECT_TRUE(view.boxes[0].text.starts_with(
            "A part of a file of this size from another sender (127.0.0.1:"))
            << view.boxes[0].text;
        expect_received_whole("report.bin");
        // Offered again once the receive's END has released it.
        ASSERT_TRUE(wait_until([&] { return !service.display_state().armed; }));
        ASSERT_TRUE(service.arm(source_file));
    }
}

// A sender that offers no file (Send not pressed, or its offer ended) is
// said to offer none, with how to go on, never called a protocol breach.
TEST_F(ReceiveEndToEndTest, ASenderOfferingNoFileIsSaidToOfferNone) {
    service.set_receiver_observer(&slow_chunks);
    service.start_on_any_port("127.0.0.1");
    const std::uint16_t port = service.port();
    const std::string sender = "127.0.0.1:" + std::to_string(port);
    const auto expect_nothing_offered = [&] {
        EXPECT_EQ(controller.stage(), ReceiveStage::ready);
        EXPECT_EQ(view.shown().status_text, receive_failed_status());
        ASSERT_EQ(view.boxes.size(), 1u);
        const ReceiveBox& box = view.boxes[0];
        EXPECT_EQ(box.icon, ReceiveBox::Icon::warning);
        EXPECT_EQ(box.text, sender +
                                " offers no file at the moment. Ask the sender's user to press "
                                "傳送! (or to start filesend-serve with the file), then press "
                                "接收! again.");
        EXPECT_TRUE(contains(box.details, "without answering BEGIN")) << box.details;
    };
    // Send not pressed.
    press_receive(port);
    ASSERT_TRUE(run_to_end());
    expect_nothing_offered();
    EXPECT_TRUE(std::filesystem::is_empty(downloads.path()));

    // Pressed: the file comes; its END ends the offer.
    view.boxes.clear();
    ASSERT_TRUE(service.arm(source_file));
    press_receive(port);
    ASSERT_TRUE(run_to_end());
    expect_received_whole("report.bin");
    EXPECT_TRUE(wait_until([&] { return !service.display_state().armed; }));

    // The offer ended.
    view.boxes.clear();
    press_receive(port);
    ASSERT_TRUE(run_to_end());
    expect_nothing_offered();
}

TEST_F(ReceiveEndToEndTest, CancelWhileConnectingToASilentSenderEndsWithoutWaitingOutTheConnect) {
    const SilentSender silent;
    if (!silent.ready()) GTEST_SKIP() << "this system refuses a connect to a full queue";
    EXPECT_FALSE(connect_waiting_for(silent.port()));
    press_receive(silent.port());
    controller.refresh_now();
    EXPECT_EQ(view.shown().status_text,
              "Connecting to 127.0.0.1:" + std::to_string(silent.port()) + "...");
    // Cancel once the connect is inside its wait (60 s, the receive's
    // timeout) for an answer that never comes.
    ASSERT_TRUE(wait_until([&] { return connect_waiting_for(silent.port()); }));
    controller.on_cancel_clicked();
    EXPECT_EQ(view.shown().status_text, stopping_status());
    ASSERT_TRUE(wait_until(
        [&] {
            controller.refresh_now();
            return controller.stage() == ReceiveStage::ready;
        },
        milliseconds(5000)));
    EXPECT_EQ(view.shown().status_text, receive_stopped_status());
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].text, "The receive was stopped. Nothing had been received yet.");
}

}  // namespace
}  // namespace filesend::test_support
