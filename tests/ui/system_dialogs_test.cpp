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

#include "tests/ui/test_files.h"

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

TEST(SystemDialogs, TheMessageBoxHasOneOkForEnterAndEscapeNoIconAndSitsMidScreen) {
    SystemDialogs dialogs;
    bool answered = false;
    answer_modal_dialog([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Server"));
        EXPECT_EQ(box->text(), QStringLiteral("文件不存在，请选择文件！<b>"));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons().front()->text(), QStringLiteral("OK"));
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
                  box->button(QMessageBox::Ok));
        EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Ok));
        const QPoint middle = box->screen()->availableGeometry().center();
        EXPECT_LE((box->frameGeometry().center() - middle).manhattanLength(), 2);
        answered = true;
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // A window in a corner: the box still goes to the middle of the screen.
    QWidget window;
    window.setGeometry(0, 0, 200, 100);
    window.show();
    dialogs.show_message(&window, QStringLiteral("Server"),
                         QStringLiteral("文件不存在，请选择文件！<b>"));
    EXPECT_TRUE(answered);
}

TEST(SystemDialogs, TheErrorBoxHasTheErrorIconAndOneOk) {
    SystemDialogs dialogs;
    bool answered = false;
    answer_modal_dialog([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Server"));
        EXPECT_EQ(box->text(), QStringLiteral("Terminate Thread Timeout."));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons().front(), box->button(QMessageBox::Ok));
        answered = true;
        box->button(QMessageBox::Ok)->click();
    });
    dialogs.show_error(nullptr, QStringLiteral("Server"),
                       QStringLiteral("Terminate Thread Timeout."));
    EXPECT_TRUE(answered);
}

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

}  // namespace
}  // namespace filesend::test_support
