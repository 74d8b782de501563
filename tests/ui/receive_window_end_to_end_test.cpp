// The receive window offscreen with the real worker, driven by its buttons,
// receiving from the send window's service in this process on 127.0.0.1:
// the file arrives byte for byte, past a name that is taken, and the
// window's digest is the file's.
#include <QTest>
#include <fstream>

#include "controller/receive_texts.h"
#include "controller/receive_worker.h"
#include "receive_window_fixture.h"
#include "service/file_service.h"
#include "tests/support/sha256.h"
#include "tests/support/temp_dir.h"

namespace filesend::test_support {
namespace {

class ReceiveWindowEndToEndTest : public ReceiveWindowTest {
protected:
    // The window goes before the worker its controller stops and joins.
    ~ReceiveWindowEndToEndTest() override { window.reset(); }

    std::unique_ptr<ReceiveWindow> make_real_window() {
        return std::make_unique<ReceiveWindow>(ReceiveWindowParts{dialogs, desktop, worker, memory},
                                               folder.path(), ReceiveArguments{});
    }

    TempDir source;
    FileService service;
    ReceiveWorker worker;
};

TEST_F(ReceiveWindowEndToEndTest, ReceiveFetchesFromTheServiceKeepingBothWhenTheNameIsTaken) {
    const std::string sent = source.write_pattern_file("report.bin", 3 * 1024 * 1024 + 7);
    ASSERT_TRUE(service.arm(sent));
    service.start_on_any_port("127.0.0.1");
    const std::filesystem::path downloads(folder.path().toStdString());
    {
        std::ofstream users(downloads / "report.bin", std::ios::binary);
        users << "mine";
    }
    window = make_real_window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    dialogs.answers = {kKeepBoth};
    host_box()->setEditText(QStringLiteral("127.0.0.1:%1").arg(service.port()));
    receive_button()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return copy_button()->isEnabled(); }, 30000))
        << window->status_text().toStdString()
        << (dialogs.boxes.empty() ? std::string() : dialogs.boxes.back().text);

    const std::filesystem::path saved = downloads / "report (1).bin";
    ASSERT_TRUE(std::filesystem::is_regular_file(saved));
    EXPECT_EQ(sha256_of_file(saved), sha256_of_file(sent));
    EXPECT_EQ(sha256_edit()->text().toStdString(), sha256_of_file(sent));
    EXPECT_EQ(read_file(downloads / "report.bin"), "mine");
    ASSERT_EQ(dialogs.boxes.size(), 2u);  // the taken name, then the name it was saved as
    EXPECT_EQ(dialogs.boxes[0].buttons, (std::vector<std::string>{"保留两者", "替换", "停止"}));
    EXPECT_EQ(window->status_text(), QStringLiteral("接收完成... report (1).bin"));
    expect_enabled(true, true, false, true, true);
}

}  // namespace
}  // namespace filesend::test_support
