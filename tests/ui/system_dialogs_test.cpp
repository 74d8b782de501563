// The real boxes and file dialog, answered from inside their own event loop.
#include "ui/system_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "tests/ui/test_files.h"
#include "ui/system_receive_dialogs.h"

namespace filesend::test_support {
namespace {

// Runs `answer` on the modal dialog once it is open and laid out. A dialog
// still open a few seconds later is closed, so no test can hang on it.
void answer_modal_dialog(const std::function<void(QWidget&)>& answer) {
    auto* poll = new QTimer(qApp);  // owned by the application until it deletes itself
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, tries = 0]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->isVisible()) {
            poll->stop();
            poll->deleteLater();
            // One more turn of its loop, so that it has been placed.
            QTimer::singleShot(50, modal, [answer, modal] { answer(*modal); });
            QTimer::singleShot(5000, modal, [modal] {
                ADD_FAILURE() << "the dialog was not answered";
                modal->close();
            });
        } else if (++tries > 100) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "no modal dialog opened";
        }
    });
    poll->start();
}

// One box of SystemDialogs: how it is shown, what it holds, what else is
// checked of it and how it is answered.
struct BoxCase {
    const char* name;
    void (SystemDialogs::*show)(QWidget*, const QString&, const QString&);
    QString text;
    QMessageBox::Icon icon;
    // Shown over a window in a corner of the screen, or with no parent.
    bool over_a_window_in_a_corner;
    std::function<void(QMessageBox&)> also_check;
    std::function<void(QMessageBox&)> answer;
};

class SystemDialogBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(SystemDialogBox, ShowsTheTitleTheTextTheIconAndOneButton) {
    const BoxCase& c = GetParam();
    SystemDialogs dialogs;
    bool answered = false;
    answer_modal_dialog([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Server"));
        EXPECT_EQ(box->text(), c.text);
        EXPECT_EQ(box->icon(), c.icon);
        ASSERT_EQ(box->buttons().size(), 1);
        c.also_check(*box);
        answered = true;
        c.answer(*box);
    });
    QWidget window;
    if (c.over_a_window_in_a_corner) {
        window.setGeometry(0, 0, 200, 100);
        window.show();
    }
    (dialogs.*c.show)(c.over_a_window_in_a_corner ? &window : nullptr, QStringLiteral("Server"),
                      c.text);
    EXPECT_TRUE(answered);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, SystemDialogBox,
    ::testing::Values(
        // The message box: plain text, one OK for Enter and Escape, no icon,
        // and in the middle of the screen even when its window is in a corner.
        BoxCase{"Message", &SystemDialogs::show_message,
                QStringLiteral("文件不存在，请选择文件！<b>"), QMessageBox::NoIcon, true,
                [](QMessageBox& box) {
                    EXPECT_EQ(box.textFormat(), Qt::PlainText);
                    EXPECT_EQ(box.buttons().front()->text(), QStringLiteral("OK"));
                    EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()),
                              box.button(QMessageBox::Ok));
                    EXPECT_EQ(box.escapeButton(), box.button(QMessageBox::Ok));
                    const QPoint middle = box.screen()->availableGeometry().center();
                    EXPECT_LE((box.frameGeometry().center() - middle).manhattanLength(), 2);
                },
                [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
        // The error box: the error icon and one OK.
        BoxCase{
            "Error", &SystemDialogs::show_error, QStringLiteral("Terminate Thread Timeout."),
            QMessageBox::Critical, false,
            [](QMessageBox& box) { EXPECT_EQ(box.buttons().front(), box.button(QMessageBox::Ok)); },
            [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); }}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(SystemDialogs, TheFileDialogListsEveryFileAndTakesANameThatDoesNotExist) {
    QTemporaryDir folder;
    const QString last = folder.filePath(QStringLiteral("last.bin"));
    write_file(last, 1);
    SystemDialogs dialogs;

    answer_modal_dialog([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_TRUE(dialog->nameFilters().join(QString()).contains(QStringLiteral("*")));
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        EXPECT_EQ(dialog->selectedFiles().value(0), last);
        // Typed into the name box, as a user would.
        auto* name_box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name_box, nullptr);
        name_box->setText(QStringLiteral("new name.bin"));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
    });
    const auto chosen = dialogs.choose_file(nullptr, last);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QDir(QFileInfo(*chosen).path()).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_EQ(QFileInfo(*chosen).fileName(), QStringLiteral("new name.bin"));

    answer_modal_dialog([](QWidget& modal) { qobject_cast<QDialog*>(&modal)->reject(); });
    EXPECT_FALSE(dialogs.choose_file(nullptr, last).has_value());
}

// The receive window's box keeps what a user need not read (the system's
// error text, offsets) in its details, apart from the text.
TEST(SystemReceiveDialogsTest, ShowsTheDetailsApartFromTheText) {
    const ReceiveBox shown{.icon = ReceiveBox::Icon::warning,
                           .caption = "filesend-receive",
                           .text = "磁盘已满。",
                           .details = "No space left on device at offset 1051525120",
                           .buttons = {"确定"}};
    bool answered = false;
    answer_modal_dialog([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("磁盘已满。"));
        EXPECT_EQ(box->detailedText(),
                  QStringLiteral("No space left on device at offset 1051525120"));
        answered = true;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(SystemReceiveDialogs().show_box(nullptr, shown), 0u);
    EXPECT_TRUE(answered);
}

}  // namespace
}  // namespace filesend::test_support
