#pragma once
// A window with scripted boxes, a folder for test files and bounded waits.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "fake_dialogs.h"
#include "tests/ui/test_files.h"
#include "ui/server_window.h"

namespace filesend::test_support {

// The application title of the test program "ui_tests".
inline const QString kTestTitle = QStringLiteral("ui_tests");

class WindowTest : public ::testing::Test {
protected:
    QString make_file(const QString& name, std::size_t size) {
        const QString path = folder.filePath(name);
        write_file(path, size);
        return path;
    }

    void press_send(const QString& file_name, const QString& port_text) {
        window->file_name_edit_->setText(file_name);
        window->port_edit_->setText(port_text);
        window->send_button_->click();
    }

    // Processes events until the condition holds, for at most 5 seconds.
    static bool eventually(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, 5000);
    }

    void expect_buttons(bool browse, bool send, bool cancel, bool exit) const {
        EXPECT_EQ(window->browse_button_->isEnabled(), browse);
        EXPECT_EQ(window->send_button_->isEnabled(), send);
        EXPECT_EQ(window->cancel_button_->isEnabled(), cancel);
        EXPECT_EQ(window->exit_button_->isEnabled(), exit);
    }
    void expect_idle_buttons() const { expect_buttons(true, true, false, true); }
    void expect_armed_buttons() const { expect_buttons(false, false, true, false); }

    FakeDialogs dialogs;
    QTemporaryDir folder;
    std::unique_ptr<ServerWindow> window = std::make_unique<ServerWindow>(dialogs);
};

}  // namespace filesend::test_support
