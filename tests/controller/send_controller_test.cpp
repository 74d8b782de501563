// The window's behaviour through a fake view: Send, Cancel, Exit and closing,
// Browse and drops, the boxes, and what each refresh shows.
#include "controller/send_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/connection.h"
#include "fake_send_view.h"
#include "tests/support/loopback_client.h"
#include "tests/support/ports.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/texts/language_scope.h"

namespace filesend::test_support {
namespace {

const std::string kCaption = "filesend";
const std::string kFileMissing = "文件不存在，请选择文件！";
constexpr SendEnabled kIdle{.browse = true, .send = true, .cancel = false, .exit = true};
constexpr SendEnabled kArmed{.browse = false, .send = false, .cancel = true, .exit = false};

class SendControllerTest : public ::testing::Test {
protected:
    SendControllerTest() {
        view.controller = &controller;
        view.focused = SendPart::browse_button;
        controller.refresh_now();  // as the view does once its controls exist
    }

    // Types the name and the port and presses Send, as a user would.
    void press_send(const std::string& path, const std::string& port_text) {
        controller.on_file_name_edited(path);
        controller.on_port_edited(port_text);
        view.focused = SendPart::send_button;
        controller.on_send_clicked();
    }
    std::string port_text(std::uint16_t port) const { return std::to_string(port); }

    const SendWindowState& shown() const { return view.states.back(); }

    void expect_one_box(SendBox::Icon icon, const std::string& text) const {
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0], (SendBox{.icon = icon, .caption = kCaption, .text = text}));
    }

    LanguageScope english{Language::english};
    TempDir folder;
    FakeSendView view;
    SendController controller{view, kCaption};  // after the view it calls
};

TEST_F(SendControllerTest, ANameThatIsNoFileShowsTheMessageAndChangesNothingElse) {
    EXPECT_EQ(shown(), (SendWindowState{.enabled = kIdle}));
    // A status text from before, which Send must leave alone.
    controller.on_cancel_clicked();
    ASSERT_EQ(shown().status_text, "传输取消...");
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"empty box", ""},
        {"folder", folder.make_directory("sub")},
        {"missing file", folder.path("missing.bin")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.boxes.clear();
        press_send(c.path, "1");
        expect_one_box(SendBox::Icon::none, kFileMissing);
        EXPECT_EQ(shown(), (SendWindowState{.status_text = "传输取消...", .enabled = kIdle}));
        EXPECT_FALSE(controller.service().listening());
        EXPECT_EQ(view.where, WhereToConnect{});
    }
}

TEST_F(SendControllerTest, SendArmsListensShowsWhereToConnectAndPassesTheFocusToCancel) {
    const std::string path = folder.write_pattern_file("data.bin", 100000);
    const std::uint16_t port = free_port();
    press_send(path, port_text(port));

    EXPECT_TRUE(view.boxes.empty());
    EXPECT_EQ(shown(),
              (SendWindowState{
                  .progress_max = 100000, .enabled = kArmed, .focus = SendPart::cancel_button}));
    ASSERT_TRUE(controller.service().listening());
    EXPECT_EQ(controller.service().port(), port);
    EXPECT_EQ(view.where, where_to_connect(controller.service().connect_addresses(),
                                           controller.service().port()));
    EXPECT_NE(view.where.every_address.find("127.0.0.1:" + port_text(port)), std::string::npos);

    // Cancel ends the armed state; the focus leaves Cancel for the name box.
    controller.on_cancel_clicked();
    EXPECT_EQ(shown().enabled, kIdle);
    EXPECT_EQ(shown().focus, SendPart::file_name_edit);
    EXPECT_TRUE(controller.service().listening()) << "Cancel leaves the service running";
    EXPECT_FALSE(view.where.address.empty());
}

TEST_F(SendControllerTest, AnEmptyFileDrawsAnEmptyBarRatherThanABusyOne) {
    press_send(folder.write_pattern_file("empty.bin", 0), port_text(free_port()));
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_EQ(controller.service().display_state().progress_max, 0);
    EXPECT_EQ(shown().progress_max, 1);
    EXPECT_EQ(shown().progress_position, 0);
    EXPECT_EQ(shown().enabled, kArmed);
}

// A start that fails shows its error with a full stop, in the error box,
// after the armed state it leaves; Cancel then makes the window idle again.
TEST_F(SendControllerTest, AFailedStartIsAnErrorBoxAndTheWindowStaysArmed) {
    const std::string path = folder.write_pattern_file("data.bin", 10);
    const ListeningSocket other_program;
    const struct {
        std::string port_text;
        std::string error;
    } cases[] = {
        {"70000", "Port 70000 is outside 1 to 65535."},
        {"0", "Port 0 is outside 1 to 65535."},
        {"-1", "Port -1 is outside 1 to 65535."},
        {port_text(other_program.port()),
         "Could not bind socket. Address and port are already in use."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port_text);
        view.boxes.clear();
        press_send(path, c.port_text);
        expect_one_box(SendBox::Icon::error, c.error);
        EXPECT_EQ(shown().enabled, kArmed);
        EXPECT_FALSE(controller.service().listening());
        EXPECT_EQ(view.where, WhereToConnect{});
        controller.on_cancel_clicked();
        EXPECT_EQ(shown().enabled, kIdle);
    }
}

TEST_F(SendControllerTest, ExitClosesTheWindowWhichStopsTheService) {
    press_send(folder.write_pattern_file("data.bin", 10), port_text(free_port()));
    ASSERT_TRUE(controller.service().listening());
    controller.on_exit_clicked();
    EXPECT_TRUE(view.closed);
    EXPECT_FALSE(controller.service().listening());
    EXPECT_EQ(view.where, WhereToConnect{});
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(SendControllerTest, BrowseFillsTheBoxAndReopensOnTheLastChoice) {
    controller.on_file_name_edited("typed.bin");
    view.answer_file_dialog(std::nullopt);  // cancelled
    controller.on_browse_clicked();
    EXPECT_EQ(view.file_name_text, "");  // the box was not touched

    const std::string chosen = folder.path("not yet there.bin");
    view.answer_file_dialog(chosen);
    controller.on_browse_clicked();
    EXPECT_EQ(view.file_name_text, chosen);

    view.answer_file_dialog(std::nullopt);
    controller.on_browse_clicked();
    const std::vector<std::string> expected_starts{"", "", chosen};
    EXPECT_EQ(view.file_dialog_start_paths, expected_starts);

    // The chosen name reaches Send as it is.
    controller.on_send_clicked();
    expect_one_box(SendBox::Icon::none, kFileMissing);
}

TEST_F(SendControllerTest, ADroppedFileFillsTheBoxAsBrowseWould) {
    const std::string file = folder.write_pattern_file("dropped.bin", 10);
    EXPECT_TRUE(controller.accepts_drop({file}));
    EXPECT_TRUE(controller.on_files_dropped({file}));
    EXPECT_EQ(view.file_name_text, file);

    // The next Browse opens on the dropped file, as after choosing it there.
    view.answer_file_dialog(std::nullopt);
    controller.on_browse_clicked();
    EXPECT_EQ(view.file_dialog_start_paths, std::vector<std::string>{file});
}

TEST_F(SendControllerTest, DropsTheWindowCannotTakeChangeNothing) {
    const std::string file = folder.write_pattern_file("a.bin", 10);
    const std::string other = folder.write_pattern_file("b.bin", 10);
    const struct {
        const char* name;
        DroppedItems items;
    } cases[] = {
        {"folder", {folder.make_directory("sub")}},
        {"two files", {file, other}},
        {"remote", {""}},
        {"missing", {folder.path("none.bin")}},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(controller.accepts_drop(c.items));
        EXPECT_FALSE(controller.on_files_dropped(c.items));
        EXPECT_EQ(view.file_name_text, "");
    }

    // While a file is armed, Browse is disabled and so are drops.
    press_send(file, port_text(free_port()));
    ASSERT_EQ(shown().enabled, kArmed);
    EXPECT_FALSE(controller.accepts_drop({other}));
    EXPECT_FALSE(controller.on_files_dropped({other}));
    EXPECT_EQ(view.file_name_text, "");
}

// A receiver's requests change the state on its connection thread, which
// only asks the view for a paced refresh; the refresh shows the latest state
// and how many receivers are connected.
// Receivers get the name of the file Send armed, whatever the box says later.
TEST_F(SendControllerTest, EditingTheNameBoxWhileArmedChangesNothingReceiversSee) {
    const std::string path = folder.write_pattern_file("report.bin", 6000);
    const std::uint16_t port = free_port();
    press_send(path, port_text(port));
    const std::string header = "6000|report.bin\r\n";
    for (const std::string edited : {"C:\\renamed\\other.txt", "/renamed/other.txt", ""}) {
        SCOPED_TRACE(edited);
        controller.on_file_name_edited(edited);
        LoopbackClient client(port);
        client.send_line("BEGIN");
        EXPECT_EQ(client.receive(header.size()).bytes, header);
    }
}

TEST_F(SendControllerTest, ConnectionThreadsAskForAPacedRefreshThatShowsTheLatestState) {
    const std::string path = folder.write_pattern_file("data.bin", 10);
    const std::uint16_t port = free_port();
    press_send(path, port_text(port));
    const int asked_before = view.refresh_requests.load();

    LoopbackClient client(port);
    client.send_line("BEGIN");
    const std::string header = "10|data.bin\r\n";
    ASSERT_EQ(client.receive(header.size()).bytes, header);
    // The header may leave before the status changes.
    ASSERT_TRUE(wait_until(
        [&] { return controller.service().display_state().status_text == "准备传输..."; }));
    ASSERT_TRUE(wait_until([&] { return view.refresh_requests.load() > asked_before; }));
    EXPECT_EQ(view.last_refresh_delay_ms.load(), PacedRefresh::kInterval.count());

    const std::size_t states_before = view.states.size();
    controller.refresh_now();  // the call the view was asked for
    ASSERT_EQ(view.states.size(), states_before + 1);
    EXPECT_EQ(shown().status_text, "准备传输...");
    EXPECT_EQ(shown().receivers_text, "1 ↓");
    EXPECT_EQ(shown().enabled, kArmed);
}

// Receivers from outside the allow list are closed at once and only
// counted in the status; those from inside are served and counted as ever.
TEST_F(SendControllerTest, TheStatusCountsReceiversRefusedBesideThoseServed) {
    controller.allow_only({Ipv4Range::from_text("127.0.0.2/32")});
    const std::string path = folder.write_pattern_file("data.bin", 10);
    const std::uint16_t port = free_port();
    press_send(path, port_text(port));

    const int asked_before = view.refresh_requests.load();
    LoopbackClient outsider(port, 1);
    EXPECT_TRUE(outsider.ends_silently(std::chrono::seconds(5)));
    ASSERT_TRUE(wait_until([&] { return view.refresh_requests.load() > asked_before; }));
    controller.refresh_now();
    EXPECT_EQ(shown().receivers_text, "refused 1 receiver not on the allow list");

    LoopbackClient insider(port, 2);
    insider.send_line("BEGIN");
    const std::string header = "10|data.bin\r\n";
    ASSERT_EQ(insider.receive(header.size()).bytes, header);
    LoopbackClient second_outsider(port, 3);
    EXPECT_TRUE(second_outsider.ends_silently(std::chrono::seconds(5)));
    ASSERT_TRUE(wait_until([&] { return controller.service().refused_count() == 2; }));
    controller.refresh_now();
    EXPECT_EQ(shown().receivers_text, "1 ↓  refused 2 receivers not on the allow list");
}

// One receiver's END while another still receives: the window stays armed,
// says how many still receive, and ends the offer with the last END.
TEST_F(SendControllerTest, AnEndWaitsForTheOthersAndTheStatusBarSaysHowManyStillReceive) {
    const std::string path = folder.write_pattern_file("data.bin", 10);
    const std::uint16_t port = free_port();
    press_send(path, port_text(port));
    const std::string header = "10|data.bin\r\n";
    LoopbackClient first(port);
    LoopbackClient second(port);
    for (LoopbackClient* receiver : {&first, &second}) {
        receiver->send_line("BEGIN");
        ASSERT_EQ(receiver->receive(header.size()).bytes, header);
    }
    first.send_line("END");
    // The status text is not waited for here: the second receiver's BEGIN
    // may still set its own status after its header left.
    ASSERT_TRUE(
        wait_until([&] { return controller.service().display_state().still_receiving == 1; }));
    controller.refresh_now();
    EXPECT_EQ(shown().receivers_text, "1 ↓ still receiving");
    EXPECT_EQ(shown().enabled, kArmed);

    second.send_line("END");
    ASSERT_TRUE(wait_until([&] { return !controller.service().display_state().armed; }));
    controller.refresh_now();
    EXPECT_EQ(shown().status_text, "传输完成...");
    EXPECT_EQ(shown().receivers_text, "2 ↓");
    EXPECT_EQ(shown().enabled, kIdle);
}

}  // namespace
}  // namespace filesend::test_support
