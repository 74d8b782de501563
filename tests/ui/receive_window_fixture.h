/*
 * Lets a test drive a real ReceiveWindow through its named widgets while the parts around it are
 * fakes. A test sets the answers and the runner's script, clicks, waits with eventually, and then
 * reads what the fakes recorded. The script runs on another thread, so its outcome has to be
 * waited for rather than read straight after the click. The fakes belong to the fixture and
 * outlive the window it holds.
 */
#pragma once
// A receive window with scripted boxes and folder dialog, a desktop that
// records what it was asked, a remembered state kept in the test, and a
// runner whose run is a script played on a thread of its own, as the
// receiving library's would be.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "tests/ui/window_parts.h"
#include "ui/receive_window.h"

namespace filesend::test_support {

class FakeReceiveDialogs final : public ReceiveDialogs {
public:
    std::size_t show_box(QWidget*, const ReceiveBox& box) override {
        boxes.push_back(box);
        // With no answer left the box is dismissed by its escape button, so an unplanned box
        // cannot block a test and is still found in boxes.
        if (answers.empty()) return box.escape_button;
        const std::size_t button = answers.front();
        answers.pop_front();
        return button;
    }
    std::optional<QString> choose_folder(QWidget*, const QString& start_folder) override {
        folder_starts.push_back(start_folder);
        // Not used up by the call: each opening gets the same answer, and unset means no folder
        // was chosen.
        return folder_answer;
    }

    std::vector<ReceiveBox> boxes;
    std::deque<std::size_t> answers;
    std::vector<QString> folder_starts;
    std::optional<QString> folder_answer;
};

class FakeReceiveDesktop final : public ReceiveDesktop {
public:
    bool show_in_folder(const QString& file_path) override {
        // Recorded even when opens_folders makes the request fail.
        shown.push_back(file_path);
        return opens_folders;
    }
    void notify(QWidget*, const QString& summary, const QString&) override {
        notices.push_back(summary);
    }
    std::vector<QString> shown;
    std::vector<QString> notices;
    bool opens_folders = true;  // false: as a desktop without a file manager
};

class MemoryInTest final : public ReceiveMemory {
public:
    std::optional<std::string> folder() const override { return folder_; }
    void remember_folder(const std::string& folder) override { folder_ = folder; }
    std::vector<std::string> senders() const override { return senders_; }
    void remember_senders(const std::vector<std::string>& senders) override { senders_ = senders; }
    // Public so that a test can fill and read them directly. The fixture's first window is built
    // while both are empty; to build one on remembered values, fill these and call make_window
    // again.
    std::optional<std::string> folder_;
    std::vector<std::string> senders_;
};

// Plays its script on a thread of its own; stop ends a run waiting in
// wait_for_stop with a failure of kind stopped that keeps a part.
class ScriptedRunner final : public ReceiveRunner {
public:
    using Script = std::function<void(ReceiveEvents& events, ScriptedRunner& runner)>;

    // Destroying a thread that is still joinable would end the program. Joining does not ask for a
    // stop, so a script in wait_for_stop can hold this up for its 5 s.
    ~ScriptedRunner() override { join(); }
    void start(const ReceiveRequest& request, ReceiveEvents& events) override {
        // The earlier run has to be over before its flag is cleared and its thread object is
        // assigned to; assigning to a joinable thread ends the program.
        join();
        requests.push_back(request);
        stop_asked_ = false;
        // The script is called in place, so it must be set before the start and left alone during
        // the run, and events must outlive the run. An empty script would throw on this thread and
        // end the program.
        thread_ = std::thread([this, &events] { script(events, *this); });
    }
    void stop() override {
        // Setting the flag under the lock keeps the notice from falling between a waiter's check
        // and its sleep.
        const std::lock_guard lock(mutex_);
        stop_asked_ = true;
        stopped_.notify_all();
    }
    void join() override {
        if (thread_.joinable()) thread_.join();
    }
    // On the script's thread: waits (at most 5 s) for stop; returns whether it came.
    bool wait_for_stop() {
        std::unique_lock lock(mutex_);
        // The condition is checked before sleeping, so a stop that came earlier returns true at
        // once; running out of time returns false.
        return stopped_.wait_for(lock, std::chrono::seconds(5), [this] { return stop_asked_; });
    }

    Script script;
    std::vector<ReceiveRequest> requests;

private:
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_asked_ = false;
    std::thread thread_;
};

class ReceiveWindowTest : public ::testing::Test {
protected:
    template <typename Widget>
    Widget* part(const char* name) const {
        // Looks in the current window, so after window is replaced the accessors below find the
        // new one's widgets.
        return find_part<Widget>(*window, name);
    }
    QComboBox* host_box() const { return part<QComboBox>("host_box"); }
    QLineEdit* port_edit() const { return part<QLineEdit>("port_edit"); }
    QLineEdit* folder_edit() const { return part<QLineEdit>("folder_edit"); }
    QPushButton* browse_button() const { return part<QPushButton>("browse_button"); }
    QPushButton* receive_button() const { return part<QPushButton>("receive_button"); }
    QPushButton* cancel_button() const { return part<QPushButton>("cancel_button"); }
    QPushButton* exit_button() const { return part<QPushButton>("exit_button"); }
    QLineEdit* sha256_edit() const { return part<QLineEdit>("sha256_edit"); }
    QPushButton* copy_button() const { return part<QPushButton>("copy_button"); }
    QPushButton* open_folder_button() const { return part<QPushButton>("open_folder_button"); }
    QLabel* received_label() const { return part<QLabel>("received_label"); }
    QProgressBar* progress_bar() const { return part<QProgressBar>("progress_bar"); }
    QStatusBar* status_bar() const { return part<QStatusBar>("status_bar"); }

    std::unique_ptr<ReceiveWindow> make_window(const ReceiveArguments& arguments = {}) {
        return std::make_unique<ReceiveWindow>(ReceiveWindowParts{dialogs, desktop, runner, memory},
                                               folder.path(), arguments);
    }

    static bool eventually(const std::function<bool()>& condition) {
        // Processes events while waiting, so work queued for the window's thread gets done; false
        // after 5 s.
        return QTest::qWaitFor(condition, 5000);
    }

    // Receive (接收!), Cancel (取消), Exit (退出) and the received row's buttons.
    void expect_enabled(bool edits, bool receive, bool cancel, bool exit, bool done_row) const {
        EXPECT_EQ(host_box()->isEnabled(), edits);
        EXPECT_EQ(port_edit()->isEnabled(), edits);
        EXPECT_EQ(folder_edit()->isEnabled(), edits);
        EXPECT_EQ(browse_button()->isEnabled(), edits);
        EXPECT_EQ(receive_button()->isEnabled(), receive);
        EXPECT_EQ(cancel_button()->isEnabled(), cancel);
        EXPECT_EQ(exit_button()->isEnabled(), exit);
        EXPECT_EQ(copy_button()->isEnabled(), done_row);
        EXPECT_EQ(open_folder_button()->isEnabled(), done_row);
    }

    QTemporaryDir folder;
    FakeReceiveDialogs dialogs;
    FakeReceiveDesktop desktop;
    MemoryInTest memory;
    ScriptedRunner runner;
    // Declared last, so it is built after everything it uses and destroyed first. A subclass that
    // gives a window its own members has to reset this in its destructor, because those members go
    // before it.
    std::unique_ptr<ReceiveWindow> window = make_window();
};

}  // namespace filesend::test_support
