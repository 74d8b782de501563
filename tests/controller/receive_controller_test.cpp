// The receive window's behaviour through a fake view and a fake runner:
// every stage and its controls, the boxes and their choices, the failures'
// advice, progress as the status bar and the title show it, and what is
// remembered.
#include "controller/receive_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "controller/receive_texts.h"
#include "fake_receive_view.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/texts/language_scope.h"

namespace filesend::test_support {
namespace {

const std::string kCaption = "Filesend-receive";
// An empty initialiser: the defaults of ReceiveEnabled are themselves the controls of the ready
// stage, so changing a default changes what these tests expect there.
constexpr ReceiveEnabled kReady{};
constexpr ReceiveEnabled kReceiving{
    .edits = false, .browse = false, .receive = false, .cancel = true, .exit = true};
constexpr ReceiveEnabled kStopping{
    .edits = false, .browse = false, .receive = false, .cancel = false, .exit = true};
// Names just the two additions; edits, browse and receive keep the ready stage's values, so
// another receive can start from here.
constexpr ReceiveEnabled kDone{.copy = true, .open_folder = true};

// Paths as the controller and its view hold them, in UTF-8 on every system.
std::string utf8_of(const std::filesystem::path& path) {
    // u8string gives UTF-8 on every system, where string() would use the native narrow encoding on
    // Windows. Its characters are char8_t, which do not convert to std::string, so they are copied
    // one at a time.
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// How a box's sentence ends a path it names: a long path (the Windows
// temporary folder's) is cut in its middle, the end of its last name kept.
std::string shown_end(const std::filesystem::path& path) {
    // Counted in bytes: a name of 14 bytes is matched from byte 4 on, while a short one such as
    // "inner" is matched whole. The closing quote ties the match to the end of the quoted path.
    constexpr std::size_t kKept = 10;
    const std::string name = utf8_of(path.filename());
    return name.substr(name.size() > kKept ? name.size() - kKept : 0) + "”";
}

// Joins a controller to a fake view, runner and memory, with a clock and a free space figure that
// tests set by hand. The test's thread plays the window's: it presses buttons, reports the run's
// events through events() and calls refresh_now to have them shown. Members are built in the order
// they are declared, so the language is set first, and the controller, which holds references to
// the fakes, is built last and destroyed first.
class ReceiveControllerTest : public ::testing::Test {
protected:
    // The controller takes the view in its constructor, so the view's way back to it can be set
    // only here. Focus starts on Receive because a real user would have pressed it.
    ReceiveControllerTest() {
        view.controller = &controller;
        view.focused = ReceivePart::receive_button;
    }

    void start_with(const ReceiveArguments& arguments = {}) { controller.start(arguments); }

    // Types the sender and presses Receive, as a user would.
    void press_receive(const std::string& host = "192.0.2.2") {
        // Start fills the boxes anew, so host and folder have to be typed after it. It leaves the
        // port box alone when no sender is given, which is why a test may set the port before
        // calling this.
        start_with();
        view.set_host_text(host);
        view.set_folder_text(folder_text());
        view.focused = ReceivePart::receive_button;
        controller.on_receive_clicked();
    }

    // Usable once a run has started: until the runner's start is called the pointer is null.
    ReceiveEvents& events() { return *runner.events; }
    std::string folder_text() const { return utf8_of(folder.path()); }

    // A question asked on a receiving thread of its own, answered by the
    // window's refresh with the scripted button.
    template <typename Ask>
    auto ask_on_receiving_thread(Ask ask) {
        // Counted before the question is asked, so the box it opens cannot be missed. The asking
        // thread blocks until its question is answered, and the answer comes from a box that a
        // refresh opens; therefore the question runs on a thread of its own while this one keeps
        // refreshing. The button has to be scripted beforehand, or the box takes its escape
        // button.
        const std::size_t boxes_before = view.boxes.size();
        auto answer = std::async(std::launch::async, ask);
        EXPECT_TRUE(wait_until([&] {
            controller.refresh_now();
            return view.boxes.size() > boxes_before;
        }));
        EXPECT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        return answer.get();
    }

    // A report in the middle of the transfer: the name and the size are known, which the status
    // line and the title need.
    static ReceiveProgress receiving(std::int64_t done, std::int64_t size = 1000) {
        ReceiveProgress progress;
        progress.phase = ReceivePhase::receiving;
        progress.name = "報告.bin";
        progress.size = size;
        progress.done = done;
        return progress;
    }

    // The saved and the offered name agree, so this result by itself leads to no box about a
    // changed name. A test that wants one changes its own copy.
    ReceiveResult result() const {
        ReceiveResult whole;
        whole.final_path = folder.path() / u8"報告.bin";
        whole.name = "報告.bin";
        whole.offered_name = "報告.bin";
        whole.size = 300000000;
        whole.sha256_hex = std::string(64, 'a');
        return whole;
    }

    // The status texts and buttons these tests pin are the Chinese desktop's.
    LanguageScope chinese{Language::chinese};
    TempDir folder;
    FakeReceiveView view;
    FakeReceiveRunner runner;
    FakeReceiveMemory memory;
    // Stands still until a test moves it, so the rate and the time left come out the same in each
    // run.
    ReceiveRate::Clock::time_point now{};
    std::optional<std::int64_t> free_bytes;  // what every folder has free; none: unknown
    std::vector<std::filesystem::path> space_asked;
    // Declared after everything it refers to; moving it up would hand it references to members not
    // yet built. The two functions read now and free_bytes at each call, so a test can change them
    // between steps.
    ReceiveController controller{view,
                                 runner,
                                 memory,
                                 kCaption,
                                 "/home/user/Downloads",
                                 [this] { return now; },
                                 [this](const std::filesystem::path& asked) {
                                     // Keeps the folder asked about, so that a test can check both
                                     // which folder it was and that it was asked about once.
                                     space_asked.push_back(asked);
                                     return free_bytes;
                                 }};
};

TEST_F(ReceiveControllerTest, StartFillsTheBoxesFromTheCommandLineElseFromMemory) {
    // With no sender on the command line the host box stays empty, although recent senders exist:
    // they are offered in the list, not filled in. Nothing is remembered for the folder yet, so
    // the folder given to the constructor is used.
    memory.senders_ = {"192.0.2.9:9925", "host-a:7000"};
    start_with();
    EXPECT_EQ(view.host_text, "");
    EXPECT_EQ(view.folder_text, "/home/user/Downloads");
    EXPECT_EQ(view.recent_senders, memory.senders_);
    EXPECT_EQ(view.shown(),
              (ReceiveWindowState{
                  .title = "文件傳輸---Client端", .progress_max = 1000, .enabled = kReady}));

    // A remembered folder goes before the constructor's, and one from the command line, as in the
    // third start, goes before both.
    memory.folder_ = "/srv/remembered";
    start_with();
    EXPECT_EQ(view.folder_text, "/srv/remembered");

    start_with({.sender = SenderAddress{"192.0.2.2", 7000}, .folder = "/tmp/given"});
    EXPECT_EQ(view.host_text, "192.0.2.2");
    EXPECT_EQ(view.port_text, "7000");
    EXPECT_EQ(view.folder_text, "/tmp/given");
}

TEST_F(ReceiveControllerTest, ReceiveStartsTheRunWithTheBoxesAndRemembersSenderAndFolder) {
    memory.senders_ = {"old:1"};
    start_with();
    // Typed before press_receive, which starts the controller again; the request below still has
    // to carry 7000.
    view.set_port_text("7000");
    press_receive("sender.lan");
    ASSERT_EQ(runner.requests.size(), 1u);
    EXPECT_EQ(runner.requests[0].host, "sender.lan");
    EXPECT_EQ(runner.requests[0].port, 7000);
    EXPECT_EQ(runner.requests[0].folder, folder.path());
    EXPECT_FALSE(runner.requests[0].depth.has_value());  // the depth follows the link
    EXPECT_EQ(controller.stage(), ReceiveStage::receiving);
    EXPECT_EQ(view.shown().enabled, kReceiving);
    EXPECT_EQ(view.focused, ReceivePart::cancel_button);  // Receive hands it to Cancel
    EXPECT_EQ(view.shown().from_text, "sender.lan:7000");
    // The newest sender goes to the front and is stored with its port, here the one from the port
    // box.
    EXPECT_EQ(memory.senders_, (std::vector<std::string>{"sender.lan:7000", "old:1"}));
    EXPECT_EQ(view.recent_senders, memory.senders_);
    EXPECT_EQ(memory.folder_, folder_text());
    EXPECT_TRUE(view.boxes.empty());

    // A second press while receiving starts nothing.
    controller.on_receive_clicked();
    EXPECT_EQ(runner.requests.size(), 1u);
}

TEST_F(ReceiveControllerTest, APortAfterTheHostWinsOverThePortBoxAndShowsThere) {
    // The port box was not touched, so 8123 can come only from the host text. It is used for the
    // request and also written into the box, which keeps the window in step with the run.
    press_receive("192.0.2.2:8123");
    ASSERT_EQ(runner.requests.size(), 1u);
    EXPECT_EQ(runner.requests[0].host, "192.0.2.2");
    EXPECT_EQ(runner.requests[0].port, 8123);
    EXPECT_EQ(view.port_text, "8123");
}

TEST_F(ReceiveControllerTest, InputThatNamesNoSenderOrFolderIsRefusedInABoxAndStartsNothing) {
    // Laid over the fixture's Chinese for this test. The names of controls, such as 主機 and 瀏覽,
    // stay as the window shows them inside the English sentences.
    const LanguageScope english{Language::english};
    // The row with host:70000 has a valid port in the port box and is refused all the same: a port
    // after the host decides even when it is out of range. A host of blanks is treated like an
    // empty one, while a blank inside the host has a message of its own.
    const struct {
        const char* host;
        const char* port;
        bool folder_exists;
        const char* box_text;
    } cases[] = {
        {"", "9925", true,
         "Type the sender's address into 主機: HOST, HOST:PORT or an IPv4 address."},
        {"  ", "9925", true,
         "Type the sender's address into 主機: HOST, HOST:PORT or an IPv4 address."},
        {"a b", "9925", true, "The sender's address \"a b\" has a blank inside it."},
        {"::1", "9925", true, "\"::1\" is no HOST:PORT; senders are reached over IPv4 only."},
        {":9925", "9925", true, "\":9925\" names no host before the port."},
        {"host", "99x", true, "The port must be a number: 99x."},
        {"host", "", true, "The port must be a number: "},
        {"host", "0", true, "Port 0 is outside 1 to 65535."},
        {"host:70000", "9925", true, "Port 70000 is outside 1 to 65535."},
        {"host", "9925", false, "\" is not a folder: choose one with 瀏覽."},
    };
    // A regular file stands in for the bad folder. A path that does not exist would bring the
    // question whether to make it, not this refusal.
    const std::string file_there = folder.write_pattern_file("a_file", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        // Boxes are counted per row, so those of the row before have to go. The requests are not
        // cleared, because no row may add one.
        view.boxes.clear();
        start_with();
        view.set_host_text(c.host);
        view.set_port_text(c.port);
        view.set_folder_text(c.folder_exists ? folder_text() : file_there);
        controller.on_receive_clicked();
        EXPECT_TRUE(runner.requests.empty());
        EXPECT_EQ(controller.stage(), ReceiveStage::ready);
        EXPECT_EQ(view.shown().enabled, kReady);
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].icon, ReceiveBox::Icon::error);
        EXPECT_EQ(view.boxes[0].caption, kCaption);
        // Only the end is compared: the last row's sentence begins with a path that differs from
        // run to run.
        EXPECT_TRUE(view.boxes[0].text.ends_with(c.box_text)) << view.boxes[0].text;
    }
}

TEST_F(ReceiveControllerTest, ProgressShowsAsStatusTitleAndBarAtThePaceOfRefreshes) {
    press_receive();
    events().on_progress(ReceiveProgress{});  // connecting
    controller.refresh_now();
    EXPECT_EQ(view.shown().status_text, "正在连接 192.0.2.2:9925...");
    EXPECT_EQ(view.shown().status_name, "");               // no name to cut yet
    EXPECT_EQ(view.shown().title, "文件傳輸---Client端");  // no size yet

    events().on_progress(receiving(0, 10 * 1024 * 1024));
    controller.refresh_now();
    // The report of 0 bytes above gives the rate its starting point; one second later the next
    // report brings 1 MiB.
    now += std::chrono::seconds(1);
    events().on_progress(receiving(1024 * 1024, 10 * 1024 * 1024));
    // Many reports between two refreshes ask for one refresh only.
    const int before = view.refresh_requests.load();
    events().on_progress(receiving(1024 * 1024, 10 * 1024 * 1024));
    EXPECT_EQ(view.refresh_requests.load(), before);
    controller.refresh_now();
    // 1 MiB in one second is 1.0 MiB/s, so the 9 MiB left take 9 seconds, shown as 0:09. One of
    // ten MiB is also the 10% in the title and position 100 of 1000 in the bar.
    EXPECT_EQ(view.shown().status_text, "報告.bin  1.0/10.0 MiB  1.0 MiB/s  剩余 0:09");
    EXPECT_EQ(view.shown().status_name, "報告.bin");
    EXPECT_EQ(view.shown().title, "10% 文件傳輸---Client端");
    EXPECT_EQ(view.shown().progress_position, 100);
    EXPECT_EQ(view.shown().progress_max, 1000);
    EXPECT_EQ(view.shown().from_text, "192.0.2.2:9925");
    EXPECT_EQ(view.shown().stage, ReceiveStage::receiving);
}

TEST_F(ReceiveControllerTest, AWholeFileShowsItsRowAndEnablesCopyAndTheFolder) {
    press_receive();
    events().on_finished(result());
    // The end is reported through the events and shown by this refresh. When it returns, the
    // runner has been joined once and the window is at the done stage.
    controller.refresh_now();
    EXPECT_EQ(runner.joins, 1);
    EXPECT_EQ(controller.stage(), ReceiveStage::done);
    EXPECT_EQ(view.shown().stage, ReceiveStage::done);
    EXPECT_EQ(view.shown().last_ending, ReceiveEnding::whole);
    EXPECT_EQ(view.shown().enabled, kDone);
    EXPECT_EQ(view.focused, ReceivePart::receive_button);  // Cancel hands it back
    EXPECT_EQ(view.shown().title, "文件傳輸---Client端");
    EXPECT_EQ(view.shown().status_text, "接收完成... 報告.bin");
    EXPECT_EQ(view.shown().status_name, "報告.bin");
    // This run reported no progress, so the full bar comes from the ending itself.
    EXPECT_EQ(view.shown().progress_position, 1000);
    // 300000000 / 1048576 = 286.1, the rounded figure beside the exact byte count.
    EXPECT_EQ(view.shown().received.summary, "已保存 報告.bin，300000000 字节（286.1 MiB）");
    EXPECT_EQ(view.shown().received.sha256_hex, std::string(64, 'a'));
    EXPECT_TRUE(view.boxes.empty());    // saved as offered: nothing to say
    EXPECT_TRUE(view.notices.empty());  // the window is in front

    EXPECT_EQ(view.shown().received.summary_name, "報告.bin");

    controller.on_copy_clicked();
    EXPECT_EQ(view.clipboard, std::string(64, 'a'));
    EXPECT_EQ(view.shown().status_text, digest_copied_status());  // the copy says it happened
    controller.on_open_folder_clicked();
    // The view is given the path of the file, not of its folder.
    EXPECT_EQ(view.shown_in_folder, utf8_of(folder.path() / u8"報告.bin"));
    EXPECT_TRUE(view.boxes.empty());

    // The next Receive clears the row.
    controller.on_receive_clicked();
    EXPECT_EQ(view.shown().received, ReceivedFileView{});
}

TEST_F(ReceiveControllerTest, OpenFolderWithNoFileManagerSaysWhatFailedInABox) {
    press_receive();
    events().on_finished(result());
    controller.refresh_now();
    // The fake now answers that it could not open the folder. The stage has to stay done, because
    // the file itself arrived whole and its row is still valid.
    view.opens_folders = false;
    controller.on_open_folder_clicked();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].icon, ReceiveBox::Icon::error);
    EXPECT_EQ(view.boxes[0].caption, kCaption);
    EXPECT_TRUE(contains(view.boxes[0].text, shown_end(folder.path()))) << view.boxes[0].text;
    EXPECT_TRUE(contains(view.boxes[0].text, "“報告.bin”")) << view.boxes[0].text;
    EXPECT_EQ(controller.stage(), ReceiveStage::done);
}

TEST_F(ReceiveControllerTest, AMissingFolderIsOfferedToBeMadeBeforeTheRunStarts) {
    // The row without an answer scripts nothing, so the fake returns the box's escape button. It
    // has to come out the same as the stop button: no folder made, no run started.
    const struct {
        std::optional<std::size_t> answer;  // none: Esc
        bool made;
    } cases[] = {{kMakeFolder, true}, {kStopOnMissingFolder, false}, {std::nullopt, false}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(round);
        view.boxes.clear();
        runner.requests.clear();
        // A new number for each row, since the first row really creates its folder. The first path
        // is "new 1/inner", whose parent is missing too, so making it takes more than one level.
        const std::filesystem::path missing =
            folder.path() / ("new " + std::to_string(++round)) / "inner";
        start_with();
        view.set_host_text("192.0.2.2");
        view.set_folder_text(utf8_of(missing));
        if (c.answer) view.answer_box(*c.answer);
        controller.on_receive_clicked();
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].icon, ReceiveBox::Icon::question);
        EXPECT_TRUE(contains(view.boxes[0].text, shown_end(missing))) << view.boxes[0].text;
        EXPECT_EQ(view.boxes[0].buttons, (std::vector<std::string>{"创建", "停止"}));
        EXPECT_EQ(std::filesystem::is_directory(missing), c.made);
        ASSERT_EQ(runner.requests.size(), c.made ? 1u : 0u);
        EXPECT_EQ(controller.stage(), c.made ? ReceiveStage::receiving : ReceiveStage::ready);
        if (c.made) {
            EXPECT_EQ(runner.requests[0].folder, missing);
            // The run has to end before the next row, because Receive does nothing while one is
            // going. Button 0 is scripted for the box about the stop.
            controller.on_cancel_clicked();
            events().on_failed(ReceiveFailure(ReceiveFailureKind::stopped, "Stopped"));
            view.answer_box(0);
            controller.refresh_now();
        }
    }
}

TEST_F(ReceiveControllerTest, AFolderThatCannotBeMadeIsRefusedInABox) {
    const std::string file_there = folder.write_pattern_file("a_file", 1);
    start_with();
    view.set_host_text("192.0.2.2");
    // Nothing can exist below a regular file, so the path is missing, which brings the question
    // first, and cannot be made, which brings the error box second.
    view.set_folder_text(file_there + "/below");
    view.answer_box(kMakeFolder);
    controller.on_receive_clicked();
    ASSERT_EQ(view.boxes.size(), 2u);
    EXPECT_EQ(view.boxes[1].icon, ReceiveBox::Icon::error);
    // The system's reason, in whatever language the system speaks, is the
    // box's details.
    EXPECT_TRUE(contains(view.boxes[1].text, "“" + file_there + "/below”")) << view.boxes[1].text;
    EXPECT_FALSE(view.boxes[1].details.empty());
    EXPECT_FALSE(contains(view.boxes[1].text, view.boxes[1].details));
    EXPECT_TRUE(runner.requests.empty());
    EXPECT_EQ(controller.stage(), ReceiveStage::ready);
}

TEST_F(ReceiveControllerTest, LessFreeSpaceThanTheFileNeedsIsAskedBeforeWriting) {
    const SpaceNeeded needed{.folder = folder.path(), .bytes = 3 * 1024 * 1024};
    // Free space equal to the size is enough: with 3 MiB free for 3 MiB needed the run goes on
    // unasked. An unknown figure does not hold the run up either.
    const struct {
        std::optional<std::int64_t> free;
        std::optional<std::size_t> answer;  // none: no box, or Esc
        bool asks;
        bool goes_on;
    } cases[] = {
        {std::nullopt, std::nullopt, false, true},  // the system cannot tell
        {3 * 1024 * 1024, std::nullopt, false, true},
        {1024 * 1024, kReceiveAnyway, true, true},
        {1024 * 1024, kStopOnLittleSpace, true, false},
        {1024 * 1024, std::nullopt, true, false},  // Esc stops
    };
    for (const auto& c : cases) {
        // The trace shows -1 where the free space is unknown.
        SCOPED_TRACE(c.free.value_or(-1));
        view.boxes.clear();
        space_asked.clear();
        free_bytes = c.free;
        press_receive();
        if (c.answer) view.answer_box(*c.answer);
        bool went_on = false;
        if (c.asks) {
            // on_space_needed blocks until the box is answered, so here it may not run on the
            // test's thread, which has to do the refresh that opens the box. In the rows without a
            // box it returns at once and is called directly.
            went_on = ask_on_receiving_thread([&] { return events().on_space_needed(needed); });
            ASSERT_EQ(view.boxes.size(), 1u);
            EXPECT_EQ(view.boxes[0].icon, ReceiveBox::Icon::warning);
            for (const std::string& word :
                 {shown_end(folder.path()), std::string("1.0 MiB"), std::string("3.0 MiB")}) {
                EXPECT_TRUE(contains(view.boxes[0].text, word))
                    << word << " in " << view.boxes[0].text;
            }
            // Enter and Esc both lead to stopping, so writing to a disk that is too small takes a
            // deliberate choice.
            EXPECT_EQ(view.boxes[0].default_button, kStopOnLittleSpace);
            EXPECT_EQ(view.boxes[0].escape_button, kStopOnLittleSpace);
        } else {
            went_on = events().on_space_needed(needed);
            EXPECT_TRUE(view.boxes.empty());
        }
        EXPECT_EQ(went_on, c.goes_on);
        // One entry: the space is looked up once for each question, and for the folder the run
        // writes to.
        EXPECT_EQ(space_asked, std::vector<std::filesystem::path>{folder.path()});
        // Ends the run whatever the answer was, since the question does not end it here; the next
        // row's press_receive needs the ready stage.
        events().on_failed(ReceiveFailure(ReceiveFailureKind::stopped, "Stopped"));
        view.answer_box(0);
        controller.refresh_now();
    }
}

TEST_F(ReceiveControllerTest, TheDesktopIsToldOfTheEndOnlyWhenTheWindowIsBehind) {
    press_receive();
    // Set after the press and left so for both runs, so the ending of each run finds the window
    // behind others.
    view.in_front = false;
    events().on_finished(result());
    controller.refresh_now();
    ASSERT_EQ(view.notices.size(), 1u);
    EXPECT_EQ(view.notices[0].summary, "接收完成...");
    EXPECT_EQ(view.notices[0].body, "已保存 報告.bin，300000000 字节（286.1 MiB）");

    // The boxes still hold the sender and the folder, so a plain press starts the second run. Its
    // failure also opens a box, which the fake closes with the escape button.
    controller.on_receive_clicked();
    events().on_failed(ReceiveFailure(ReceiveFailureKind::sender_went_away, "Gone"));
    controller.refresh_now();
    ASSERT_EQ(view.notices.size(), 2u);
    EXPECT_EQ(view.notices[1].summary, "接收失败...");
}

TEST_F(ReceiveControllerTest, ANameChangedFromTheOfferedOneIsToldInABox) {
    press_receive();
    ReceiveResult changed = result();
    // The box depends on the saved name differing from the offered one, and its text gives both.
    // The reason in name_changes goes to the details, as a line that starts with a dash.
    changed.name = "CON_.txt";
    changed.offered_name = "CON.txt";
    changed.name_changes = {"\"CON\" names a device here, so \"_\" was added."};
    events().on_finished(changed);
    controller.refresh_now();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].icon, ReceiveBox::Icon::information);
    EXPECT_TRUE(contains(view.boxes[0].text, "“CON_.txt”")) << view.boxes[0].text;
    EXPECT_TRUE(contains(view.boxes[0].text, "“CON.txt”")) << view.boxes[0].text;
    EXPECT_EQ(view.boxes[0].details, "- \"CON\" names a device here, so \"_\" was added.");
}

// Each kind says what happened and what to do in the window's language,
// naming the buttons as the windows show them; the library's own message
// is the box's details, never its text.
TEST_F(ReceiveControllerTest, EachFailureKindIsABoxWithItsAdviceAndTheWindowIsReadyAgain) {
    // 512 of 2048 bytes is what the boxes write as "512 B/2.0 KiB", one of the part words looked
    // for below.
    const FoundPart part{.path = folder.path() / u8"報告.bin.part", .length = 512, .size = 2048};
    const std::string sender = "192.0.2.2:9925";
    // part_continues tells which promise the box makes about the part: that the next receive goes
    // on from it, or that it cannot. After file_changed and part_refused the part is there but
    // cannot be continued. Rows without a part have to make neither promise.
    const struct {
        ReceiveFailureKind kind;
        bool with_part;
        ReceiveBox::Icon icon;
        std::vector<std::string> key_words;
        bool part_continues;
    } cases[] = {
        {ReceiveFailureKind::refused,
         false,
         ReceiveBox::Icon::error,
         {sender, "傳送!", "接收!"},
         false},
        {ReceiveFailureKind::nothing_offered,
         false,
         ReceiveBox::Icon::warning,
         {sender, "傳送!", "filesend-serve", "接收!"},
         false},
        {ReceiveFailureKind::unreachable, false, ReceiveBox::Icon::error, {sender}, false},
        {ReceiveFailureKind::timed_out, true, ReceiveBox::Icon::warning, {sender, "接收!"}, true},
        {ReceiveFailureKind::sender_went_away, true, ReceiveBox::Icon::warning, {"接收!"}, true},
        {ReceiveFailureKind::file_changed, true, ReceiveBox::Icon::error, {"接收!"}, false},
        {ReceiveFailureKind::disk_full, true, ReceiveBox::Icon::warning, {"接收!"}, true},
        {ReceiveFailureKind::folder_not_writable, false, ReceiveBox::Icon::error, {"瀏覽"}, false},
        {ReceiveFailureKind::name_refused, false, ReceiveBox::Icon::error, {}, false},
        {ReceiveFailureKind::part_refused,
         true,
         ReceiveBox::Icon::error,
         {"另存新檔", "NAME (1).ext"},
         false},
        {ReceiveFailureKind::protocol, false, ReceiveBox::Icon::error, {}, false},
        {ReceiveFailureKind::other, false, ReceiveBox::Icon::error, {}, false},
    };
    // Gathers the text of each kind; insert fails when two kinds share one, which would leave the
    // user unable to tell them apart.
    std::set<std::string> texts;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        view.boxes.clear();
        // Works in each row without a cancel because a failure brings the controller back to
        // ready, as the checks below confirm.
        press_receive();
        events().on_failed(ReceiveFailure(c.kind, "What the library says",
                                          c.with_part ? std::optional(part) : std::nullopt));
        controller.refresh_now();
        EXPECT_EQ(controller.stage(), ReceiveStage::ready);
        EXPECT_EQ(view.shown().stage, ReceiveStage::ready);
        EXPECT_EQ(view.shown().last_ending, ReceiveEnding::failed);
        EXPECT_EQ(view.shown().enabled, kReady);
        EXPECT_EQ(view.shown().status_text, "接收失败...");
        EXPECT_EQ(view.shown().title, "文件傳輸---Client端");
        ASSERT_EQ(view.boxes.size(), 1u);
        const ReceiveBox& box = view.boxes[0];
        EXPECT_EQ(box.icon, c.icon);
        // Only part_refused offers a second button. Nothing is scripted, so the fake takes the
        // escape button and the part is left alone; the start over button would begin a new run,
        // and the stage would not be ready.
        EXPECT_EQ(box.buttons.size(), c.kind == ReceiveFailureKind::part_refused ? 2u : 1u);
        EXPECT_EQ(box.details, "What the library says");
        EXPECT_FALSE(contains(box.text, "What the library says")) << box.text;
        for (const std::string& word : c.key_words) {
            EXPECT_TRUE(contains(box.text, word)) << word << " in " << box.text;
        }
        // The part: where it is, how much of what size, whether it goes on.
        for (const std::string& part_word :
             {std::string("“報告.bin.part”"), shown_end(folder.path()),
              std::string("512 B/2.0 KiB")}) {
            // Compares two truth values, so it checks both ways: rows with a part have to name it,
            // and rows without one may not.
            EXPECT_EQ(contains(box.text, part_word), c.with_part)
                << part_word << " in " << box.text;
        }
        EXPECT_EQ(contains(box.text, "可从中断处继续"), c.with_part && c.part_continues)
            << box.text;
        EXPECT_EQ(contains(box.text, "无法继续接收"), c.with_part && !c.part_continues) << box.text;
        EXPECT_TRUE(texts.insert(box.text).second) << "said of another kind too: " << box.text;
    }
}

TEST_F(ReceiveControllerTest, ARefusedPartOffersToStartOverUnderANewNameAndLeavesThePart) {
    const ReceiveFailure refused(
        ReceiveFailureKind::part_refused,
        "報告.bin.part does not match the file on the server (its bytes 0-99 differ)");
    // A port other than the usual 9925, so the request made by the start over button can be seen
    // to carry it along.
    view.set_port_text("7000");
    press_receive("sender.lan");
    // OK (确定) leaves it at that.
    view.answer_box(kLeaveRefusedPart);
    events().on_failed(refused);
    controller.refresh_now();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].buttons, (std::vector<std::string>{"另存新檔", "确定"}));
    EXPECT_EQ(view.boxes[0].default_button, kStartOverAsNew);
    EXPECT_EQ(view.boxes[0].escape_button, kLeaveRefusedPart);
    EXPECT_EQ(view.boxes[0].details,
              "報告.bin.part does not match the file on the server (its bytes 0-99 differ)");
    EXPECT_FALSE(contains(view.boxes[0].text, "0-99")) << view.boxes[0].text;
    EXPECT_EQ(runner.requests.size(), 1u);
    EXPECT_EQ(controller.stage(), ReceiveStage::ready);

    // 另存新檔 receives the same file from the same sender again, the part
    // left alone, while the boxes may have changed since.
    controller.on_receive_clicked();
    // Edited while the run is going. The request that starts over has to repeat the run that
    // failed, not read the boxes again, or it would go to another sender.
    view.set_host_text("elsewhere");
    view.answer_box(kStartOverAsNew);
    events().on_failed(refused);
    controller.refresh_now();
    // The first two requests come from pressing Receive and the third from the box's button, so
    // start_over may be set in the third alone.
    ASSERT_EQ(runner.requests.size(), 3u);
    EXPECT_FALSE(runner.requests[1].start_over);
    const ReceiveRequest& again = runner.requests[2];
    EXPECT_TRUE(again.start_over);
    EXPECT_EQ(again.host, "sender.lan");
    EXPECT_EQ(again.port, 7000);
    EXPECT_EQ(again.folder, folder.path());
    EXPECT_EQ(controller.stage(), ReceiveStage::receiving);
    EXPECT_EQ(view.shown().enabled, kReceiving);

    // Any other failure offers nothing of the kind.
    view.answer_box(kStartOverAsNew);
    events().on_failed(ReceiveFailure(ReceiveFailureKind::sender_went_away, "Gone"));
    controller.refresh_now();
    EXPECT_EQ(runner.requests.size(), 3u);
    EXPECT_EQ(controller.stage(), ReceiveStage::ready);
}

TEST_F(ReceiveControllerTest, AFailureBoxSaysTheCauseWithoutTheTerminalProgramsAdvice) {
    press_receive();
    // This failure carries more than its message: the case it belongs to and the path of the
    // part's record. The details have to equal the message exactly, so nothing made from those
    // extra fields may be added to it.
    events().on_failed(ReceiveFailure(
        ReceiveFailureKind::sender_went_away, "Connection ended at offset 512",
        FoundPart{.path = folder.path() / "a.bin.part", .length = 512, .size = 2048},
        {.what = FailureCase::bytes_kept, .part_record = folder.path() / "a.bin.part.size"}));
    controller.refresh_now();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].details, "Connection ended at offset 512");
    EXPECT_FALSE(contains(view.boxes[0].text, "offset")) << view.boxes[0].text;
    EXPECT_FALSE(contains(view.boxes[0].text, "--resume")) << view.boxes[0].text;
}

TEST_F(ReceiveControllerTest, CancelStopsTheRunAndSaysThePartIsKept) {
    press_receive();
    events().on_progress(receiving(512, 2048));
    // Cancel only asks the runner to stop. The fake has no failure_on_stop here and reports
    // nothing, so the window stays at the stopping stage until the test sends the ending itself.
    controller.on_cancel_clicked();
    EXPECT_EQ(runner.stops.load(), 1);
    EXPECT_EQ(controller.stage(), ReceiveStage::stopping);
    EXPECT_EQ(view.shown().stage, ReceiveStage::stopping);
    // Cancel is disabled as soon as it is pressed, while Exit stays enabled.
    EXPECT_EQ(view.shown().enabled, kStopping);
    EXPECT_EQ(view.shown().status_text, "正在停止...");

    events().on_failed(ReceiveFailure(
        ReceiveFailureKind::stopped, "Stopped",
        FoundPart{.path = folder.path() / u8"報告.bin.part", .length = 512, .size = 2048}));
    controller.refresh_now();
    EXPECT_EQ(controller.stage(), ReceiveStage::ready);
    EXPECT_EQ(view.shown().enabled, kReady);
    EXPECT_EQ(view.shown().status_text, "接收取消...");
    EXPECT_EQ(view.shown().stage, ReceiveStage::ready);
    EXPECT_EQ(view.shown().last_ending, ReceiveEnding::stopped);
    // 512 * 1000 / 2048 = 250.
    EXPECT_EQ(view.shown().progress_position, 250);  // what came stays in the bar
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].icon, ReceiveBox::Icon::information);
    for (const std::string& word : {std::string("“報告.bin.part”"), shown_end(folder.path()),
                                    std::string("512 B/2.0 KiB"), std::string("接收!")}) {
        EXPECT_TRUE(contains(view.boxes[0].text, word)) << word << " in " << view.boxes[0].text;
    }
    // The user asked for this ending, so the library's message "Stopped" is left out, unlike in
    // the failure boxes, which show theirs as details.
    EXPECT_TRUE(view.boxes[0].details.empty());
}

TEST_F(ReceiveControllerTest, ExistingFileBoxOffersKeepBothReplaceOrStop) {
    const ExistingFile existing{.path = folder.path() / u8"報告.bin", .shown_name = "報告.bin"};
    const struct {
        std::optional<std::size_t> button;  // none: Esc
        ExistingFileChoice choice;
    } cases[] = {{kKeepBoth, ExistingFileChoice::keep_both},
                 {kReplace, ExistingFileChoice::replace},
                 {kStopOnExisting, ExistingFileChoice::stop},
                 {std::nullopt, ExistingFileChoice::stop}};
    // One run serves all the rows, because answering a question does not end it. Even after the
    // stop answers the stage is receiving: the controller waits for the run to report its own
    // ending, which the fake never does here.
    press_receive();
    for (const auto& c : cases) {
        view.boxes.clear();
        if (c.button) view.answer_box(*c.button);
        // The call returns the choice to the receiving thread, so the button pressed in the window
        // has to be translated into an ExistingFileChoice, Esc included.
        EXPECT_EQ(ask_on_receiving_thread([&] { return events().on_existing_file(existing); }),
                  c.choice);
        ASSERT_EQ(view.boxes.size(), 1u);
        const ReceiveBox& box = view.boxes[0];
        EXPECT_EQ(box.icon, ReceiveBox::Icon::question);
        EXPECT_EQ(box.buttons, (std::vector<std::string>{"保留两者", "替换", "停止"}));
        EXPECT_EQ(box.default_button, kKeepBoth);
        // shown_end supplies the quote that closes the folder's path, so the rest of the sentence
        // has to follow it directly.
        EXPECT_TRUE(contains(box.text, shown_end(folder.path()) + "中已有“報告.bin”")) << box.text;
    }
    EXPECT_EQ(controller.stage(), ReceiveStage::receiving);
}

TEST_F(ReceiveControllerTest, FoundPartBoxOffersResumeStartOverOrStop) {
    // 1536 bytes are 1.5 KiB and 2048 bytes are 2.0 KiB, the pair the box shows after the part's
    // name.
    const FoundPart part{.path = folder.path() / u8"報告.bin.part", .length = 1536, .size = 2048};
    const struct {
        std::optional<std::size_t> button;
        PartChoice choice;
    } cases[] = {{kResume, PartChoice::resume},
                 {kStartOver, PartChoice::start_over},
                 {kStopOnPart, PartChoice::stop},
                 {std::nullopt, PartChoice::stop}};
    press_receive();
    for (const auto& c : cases) {
        view.boxes.clear();
        // With no button scripted the box returns its escape button, which has to mean stop:
        // neither resuming nor discarding the part may happen without a choice.
        if (c.button) view.answer_box(*c.button);
        EXPECT_EQ(ask_on_receiving_thread([&] { return events().on_part_found(part); }), c.choice);
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].buttons, (std::vector<std::string>{"继续", "重新开始", "停止"}));
        EXPECT_TRUE(contains(view.boxes[0].text, "“報告.bin.part”，1.5 KiB/2.0 KiB"))
            << view.boxes[0].text;
    }
}

TEST_F(ReceiveControllerTest, AQuestionStillWaitingIsAnsweredStopWhenTheReceiveStops) {
    press_receive();
    // Asked on another thread, as it blocks until there is an answer. Unlike in
    // ask_on_receiving_thread nobody refreshes here, so no box can open and Cancel alone has to
    // release it.
    auto answer = std::async(std::launch::async, [&] {
        return events().on_part_found({.path = "x.part", .length = 1, .size = 2});
    });
    // Waits for a refresh to be asked for but runs none, so the question is still unanswered when
    // Cancel comes.
    ASSERT_TRUE(wait_until([&] { return view.refresh_requests.load() > 0; }));
    controller.on_cancel_clicked();  // before the window showed the box
    // The limit turns a question that was never released into a failed check here.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(answer.get(), PartChoice::stop);
    // Once stopping, a later question is not asked at all.
    EXPECT_EQ(events().on_existing_file({.path = "x", .shown_name = "x"}),
              ExistingFileChoice::stop);
    // The refresh that was asked for comes after the stop and has to find no question left to
    // show. The message below reads boxes[0] only when the check fails, and then there is a box.
    controller.refresh_now();
    EXPECT_TRUE(view.boxes.empty()) << view.boxes[0].text;
}

TEST_F(ReceiveControllerTest, ClosingWhileReceivingAsksAndGoingOnKeepsTheRun) {
    press_receive();
    // Scripted before the click, since the question is asked and answered inside it.
    view.answer_box(kGoOn);
    controller.on_exit_clicked();  // Exit closes the window as its close box would
    // The optional tells two cases apart: false means the controller was asked to close and
    // declined, and an empty value would mean that Exit never asked.
    EXPECT_EQ(view.closed, false);
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].buttons, (std::vector<std::string>{"停止", "继续接收"}));
    EXPECT_EQ(view.boxes[0].escape_button, kGoOn);
    EXPECT_EQ(runner.stops.load(), 0);
    EXPECT_EQ(controller.stage(), ReceiveStage::receiving);
}

TEST_F(ReceiveControllerTest, ClosingWhileReceivingAndStoppingKeepsThePartAndClosesQuietly) {
    press_receive();
    // The fake reports this failure from inside stop, so the run is already over when the
    // controller joins it. Without it no ending would be reported at all.
    runner.failure_on_stop = ReceiveFailure(ReceiveFailureKind::stopped, "Stopped",
                                            FoundPart{.path = "a.part", .length = 1, .size = 2});
    view.answer_box(kStopAndClose);
    EXPECT_TRUE(controller.on_close_requested());
    EXPECT_EQ(runner.stops.load(), 1);
    // At least one join has to come before the window may close; the exact number is left open.
    EXPECT_GE(runner.joins, 1);
    EXPECT_EQ(view.boxes.size(), 1u);  // the question only: no box about the stop
    EXPECT_EQ(controller.stage(), ReceiveStage::ready);
}

TEST_F(ReceiveControllerTest, ClosingWhenNothingIsReceivedAsksNothing) {
    start_with();
    // Called directly, as a window's own close box would, and allowed at once because no run is
    // going.
    EXPECT_TRUE(controller.on_close_requested());
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_EQ(runner.stops.load(), 0);
}

TEST_F(ReceiveControllerTest, BrowseAndADroppedFolderChooseWhereToSave) {
    start_with();
    view.answer_folder_dialog(std::nullopt);
    controller.on_browse_clicked();
    // The dialog opens at the folder that the box shows.
    EXPECT_EQ(view.folder_dialog_starts, (std::vector<std::string>{"/home/user/Downloads"}));
    EXPECT_EQ(view.folder_text, "/home/user/Downloads");  // cancelled: unchanged

    view.answer_folder_dialog("/srv/incoming");
    controller.on_browse_clicked();
    EXPECT_EQ(view.folder_text, "/srv/incoming");
    // A chosen folder is remembered at once, without waiting for Receive; a drop does the same
    // below.
    EXPECT_EQ(memory.folder_, "/srv/incoming");

    const std::string file = folder.write_pattern_file("a.bin", 10);
    const std::string dropped = folder_text();
    // A drop has to be exactly one path, and that path a folder: a file, two folders and an empty
    // path are turned down.
    EXPECT_FALSE(controller.accepts_drop({file}));
    EXPECT_FALSE(controller.accepts_drop({dropped, dropped}));
    EXPECT_FALSE(controller.accepts_drop({""}));
    EXPECT_TRUE(controller.on_drop({dropped}));
    EXPECT_EQ(view.folder_text, dropped);
    EXPECT_EQ(memory.folder_, dropped);

    controller.on_receive_clicked();  // the host box is empty: refused
    view.set_host_text("192.0.2.2");
    // The refused press above left the stage at ready, so this one starts the run, during which
    // the folder may no longer change.
    controller.on_receive_clicked();
    EXPECT_FALSE(controller.accepts_drop({dropped}));  // not while receiving
    EXPECT_FALSE(controller.on_drop({dropped}));
}

TEST_F(ReceiveControllerTest, TheRecentSendersListKeepsTheLastFewOnceEach) {
    // Each run is finished and refreshed before the next, because a press during a run starts
    // nothing and would add no sender.
    const auto receive_from = [this](const std::string& host) {
        press_receive(host);
        events().on_finished(result());
        controller.refresh_now();
    };
    // Ten different hosts go in, host9 last, and then host5 a second time. It has to move to the
    // front and push host9 to second place, not appear twice, while the oldest hosts drop off the
    // end.
    for (int i = 0; i < 10; ++i) receive_from("host" + std::to_string(i));
    receive_from("host5");
    ASSERT_EQ(memory.senders_.size(), kRecentSenders);
    EXPECT_EQ(memory.senders_.front(), "host5:9925");
    EXPECT_EQ(memory.senders_[1], "host9:9925");
    EXPECT_EQ(std::count(memory.senders_.begin(), memory.senders_.end(), "host5:9925"), 1);
}

}  // namespace
}  // namespace filesend::test_support
