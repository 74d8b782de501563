/*
 * Gives each window test a fresh window, scripted dialogs and a temporary folder. Actions go
 * through the real widgets, looked up by object name at each call, so handlers run as they do for
 * a user. Waiting processes events on the test's thread, which lets updates from other threads
 * arrive.
 */
#pragma once
// A window with scripted boxes, a folder for test files and bounded waits.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "fake_dialogs.h"
#include "tests/ui/test_files.h"
#include "tests/ui/window_parts.h"
#include "ui/send_window.h"

namespace filesend::test_support {

// The application title of the test program "ui_tests".
inline const QString kTestTitle = QStringLiteral("ui_tests");

class WindowTest : public ::testing::Test {
protected:
    // The window's parts, found by their object names.
    template <typename Widget>
    Widget* part(const char* name) const {
        // Reads window anew, so no part may be asked for after a test resets it.
        return find_part<Widget>(*window, name);
    }
    QPushButton* browse_button() const { return part<QPushButton>("browse_button"); }
    QPushButton* send_button() const { return part<QPushButton>("send_button"); }
    QPushButton* cancel_button() const { return part<QPushButton>("cancel_button"); }
    QPushButton* exit_button() const { return part<QPushButton>("exit_button"); }
    QLineEdit* file_name_edit() const { return part<QLineEdit>("file_name_edit"); }
    QLineEdit* port_edit() const { return part<QLineEdit>("port_edit"); }
    QLabel* file_name_label() const { return part<QLabel>("file_name_label"); }
    QLabel* port_label() const { return part<QLabel>("port_label"); }
    QProgressBar* progress_bar() const { return part<QProgressBar>("progress_bar"); }
    QStatusBar* status_bar() const { return part<QStatusBar>("status_bar"); }

    QString make_file(const QString& name, std::size_t size) {
        QString path = folder.filePath(name);
        // Throws when the file cannot be written, which fails the test.
        write_file(path, size);
        return path;
    }

    void press_send(const QString& file_name, const QString& port_text) {
        file_name_edit()->setText(file_name);
        port_edit()->setText(port_text);
        // click() does nothing on a disabled button, so while a file is armed only the two texts
        // change.
        send_button()->click();
    }

    // Processes events until the condition holds, for at most 5 seconds.
    static bool eventually(const std::function<bool()>& condition) {
        // Returns as soon as the condition holds, and false when the time runs out.
        return QTest::qWaitFor(condition, 5000);
    }

    void expect_buttons(bool browse, bool send, bool cancel, bool exit) const {
        // EXPECT rather than ASSERT, so one wrong button does not hide the others.
        EXPECT_EQ(browse_button()->isEnabled(), browse);
        EXPECT_EQ(send_button()->isEnabled(), send);
        EXPECT_EQ(cancel_button()->isEnabled(), cancel);
        EXPECT_EQ(exit_button()->isEnabled(), exit);
    }
    void expect_idle_buttons() const { expect_buttons(true, true, false, true); }
    void expect_armed_buttons() const { expect_buttons(false, false, true, false); }

    FakeDialogs dialogs;
    QTemporaryDir folder;
    // Declared last and so destroyed first, while the dialogs it was given and the folder with the
    // served file still exist.
    std::unique_ptr<SendWindow> window = std::make_unique<SendWindow>(dialogs);
};

}  // namespace filesend::test_support
