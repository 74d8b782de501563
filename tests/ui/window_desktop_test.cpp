// What a person on a real desktop meets beyond the window's described
// layout: where receivers connect, the smallest size, dropped files and Qt's
// own texts in the user's language.
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTranslator>
#include <QUrl>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/loopback_client.h"
#include "ui/qt_translations.h"
#include "window_fixture.h"

namespace filesend::test_support {
namespace {

// Adds a simulated drag to the window fixture; the events go straight to the window, so no real
// pointer or desktop takes part.
class WindowDesktopTest : public WindowTest {
protected:
    // Offers the data to the window as a drag entering it and then a drop;
    // returns whether the window accepted the drop.
    bool drop(const QList<QUrl>& urls) {
        // Both events only point to the data, so it has to outlive them.
        QMimeData data;
        data.setUrls(urls);
        const QPoint inside = window->rect().center();
        QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        QDropEvent dropped(QPointF(inside), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &dropped);
        // The two must agree: a drag shown as welcome may not end in a refused drop.
        EXPECT_EQ(enter.isAccepted(), dropped.isAccepted());
        return dropped.isAccepted();
    }
};

TEST_F(WindowDesktopTest, TheAddressFieldShowsWhereToConnectWhileTheServiceListens) {
    EXPECT_EQ(window->connect_address_text(), QString());

    const std::uint16_t port = free_port();
    press_send(make_file(QStringLiteral("data.bin"), 10), QString::number(port));
    ASSERT_TRUE(window->service().listening());
    const QString shown = window->connect_address_text();
    const QString suffix = QLatin1Char(':') + QString::number(port);
    ASSERT_TRUE(shown.endsWith(suffix)) << shown.toStdString();
    std::vector<std::string> machine = window->service().connect_addresses();
    // The field may show any address of the machine or the loopback one, so the test accepts
    // either instead of naming one.
    machine.emplace_back("127.0.0.1");
    const std::string address = shown.chopped(suffix.size()).toStdString();
    EXPECT_NE(std::find(machine.begin(), machine.end(), address), machine.end()) << address;

    // Cancel leaves the service listening, and the field with it.
    cancel_button()->click();
    EXPECT_EQ(window->connect_address_text(), shown);

    // Goes through the controller's close step alone; once it succeeds the field must be empty
    // again.
    ASSERT_TRUE(window->controller().on_close_requested());
    EXPECT_EQ(window->connect_address_text(), QString());
}

TEST_F(WindowDesktopTest, BesideItTheReceiversConnectedNowAreCounted) {
    const std::uint16_t port = free_port();
    press_send(make_file(QStringLiteral("data.bin"), 10), QString::number(port));
    // Listening with nobody connected shows nothing rather than a zero.
    EXPECT_EQ(window->receiver_count_text(), QString());
    {
        LoopbackClient first(port);
        // The optional lets the test drop this client while the first stays; in_place builds it
        // inside, without a move.
        std::optional<LoopbackClient> second(std::in_place, port);
        EXPECT_TRUE(
            eventually([&] { return window->receiver_count_text() == QStringLiteral("2 ↓"); }));
        second.reset();
        EXPECT_TRUE(
            eventually([&] { return window->receiver_count_text() == QStringLiteral("1 ↓"); }));
    }
    // The end of the block closed the first client too.
    EXPECT_TRUE(eventually([&] { return window->receiver_count_text().isEmpty(); }));
}

TEST_F(WindowDesktopTest, AtItsSmallestSizeNoControlIsCutOffOrCovered) {
    window->show();
    // Far below the minimum, so Qt holds the window at minimumSize().
    window->resize(1, 1);
    ASSERT_TRUE(eventually([&] { return window->size() == window->minimumSize(); }));
    // geometry() is relative to a widget's parent, so these comparisons hold only while the
    // controls and the bar sit directly on the central widget.
    const QRect client = window->centralWidget()->rect();
    const int bar_top = progress_bar()->geometry().top();
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             file_name_label(), port_label(), browse_button(), send_button(), cancel_button(),
             exit_button(), file_name_edit(), port_edit()}) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_TRUE(client.contains(control->geometry())) << control->x() << "," << control->y();
        EXPECT_LE(control->geometry().bottom(), bar_top);
    }
    // The bar still follows the width.
    EXPECT_EQ(progress_bar()->width(), client.width());
}

TEST_F(WindowDesktopTest, ADroppedFileFillsTheBoxAsBrowseWould) {
    const QString file = make_file(QStringLiteral("dropped.bin"), 10);
    EXPECT_TRUE(drop({QUrl::fromLocalFile(file)}));
    EXPECT_EQ(file_name_edit()->text(), file);

    // The next Browse opens on the dropped file, as after choosing it there.
    dialogs.answer_file_dialog(std::nullopt);
    browse_button()->click();
    ASSERT_EQ(dialogs.file_dialog_start_paths.size(), 1u);
    EXPECT_EQ(dialogs.file_dialog_start_paths[0], file);
}

TEST_F(WindowDesktopTest, DropsTheWindowCannotTakeChangeNothing) {
    const QString file = make_file(QStringLiteral("a.bin"), 10);
    const QString other = make_file(QStringLiteral("b.bin"), 10);
    // The folder must exist, or its case would only repeat the missing one.
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    // A text none of these drops could produce, so that a change to the box shows.
    file_name_edit()->setText(QStringLiteral("typed.bin"));
    struct Case {
        const char* name;
        QList<QUrl> urls;
    };
    // Only a single existing local file can be taken; each case breaks one part of that.
    const Case cases[] = {
        {"folder", {QUrl::fromLocalFile(folder.filePath(QStringLiteral("sub")))}},
        {"two files", {QUrl::fromLocalFile(file), QUrl::fromLocalFile(other)}},
        {"remote", {QUrl(QStringLiteral("https://example.org/a.bin"))}},
        {"missing", {QUrl::fromLocalFile(folder.filePath(QStringLiteral("none.bin")))}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(drop(c.urls));
        EXPECT_EQ(file_name_edit()->text(), QStringLiteral("typed.bin"));
    }

    // While a file is armed, Browse is disabled and so are drops.
    press_send(file, QString::number(free_port()));
    expect_armed_buttons();
    // One existing local file, which an idle window accepts, so the armed state alone can refuse
    // it.
    EXPECT_FALSE(drop({QUrl::fromLocalFile(other)}));
    EXPECT_EQ(file_name_edit()->text(), file);
}

TEST(QtTranslations, QtsOwnTextsFollowTheLocale) {
    QCoreApplication& application = *QCoreApplication::instance();
    // Taken before the install, to check at the end that the run is back as it was.
    const QString before = QCoreApplication::translate("QPlatformTheme", "Cancel");
    ASSERT_TRUE(install_qt_translations(application, QLocale(QLocale::French)));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
    // Leave the rest of the run in English: a translator removes itself
    // from the application when it is destroyed.
    for (QTranslator* translator : application.findChildren<QTranslator*>()) {
        // Deletes the translator at the end of each pass. findChildren returned a list of its own,
        // so removing children does not disturb the loop.
        const std::unique_ptr<QTranslator> destroyed(translator);
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), before);
}

}  // namespace
}  // namespace filesend::test_support
