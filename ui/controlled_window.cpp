#include "ui/controlled_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLayout>
#include <QMimeData>
#include <QMoveEvent>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

#include "ui/application_icon.h"
#include "ui/window_fonts.h"

namespace filesend {
namespace {

// Each item's local path, empty for an item that has none.
DroppedItems dropped_items(const QMimeData* data, ControlledWindow::PathBytes path_bytes) {
    DroppedItems items;
    if (data == nullptr || !data->hasUrls()) return items;
    for (const QUrl& url : data->urls()) {
        items.push_back(url.isLocalFile() ? path_bytes(url.toLocalFile()) : std::string());
    }
    return items;
}

// The desktop's font for the widget's kind, set in full so that nothing of
// the window's font is inherited.
QFont desktop_font_for(const QWidget* widget) {
    QFont font = QApplication::font(widget);
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

}  // namespace

ControlledWindow::ControlledWindow(std::function<void()> refresh, PathBytes path_bytes,
                                   QWidget* parent)
    : QMainWindow(parent), path_bytes_(path_bytes), refresh_timer_(std::move(refresh)) {}

ControlledWindow::~ControlledWindow() = default;

LayoutScale ControlledWindow::set_up_frame(const QString& title) {
    register_font_substitutions();
    setFont(window_font());
    setWindowTitle(title);
    setWindowIcon(application_icon());
    return layout_scale(font());
}

void ControlledWindow::place_frame(PixelSize client, PixelSize minimum, PixelPoint place) {
    move(place.left, place.top);
    resize(client.width, client.height);
    setMinimumSize(minimum.width, minimum.height);
    setAcceptDrops(true);
}

QStatusBar* ControlledWindow::create_bars(QWidget* client, int progress_height, int status_height) {
    auto* docked = new QVBoxLayout(client);
    docked->setContentsMargins(0, 0, 0, 0);
    docked->setSpacing(0);
    docked->addStretch(1);
    progress_bar_ = new QProgressBar(client);
    progress_bar_->setObjectName(QStringLiteral("progress_bar"));
    progress_bar_->setTextVisible(false);
    progress_bar_->setFocusPolicy(Qt::NoFocus);
    progress_bar_->setFixedHeight(progress_height);
    docked->addWidget(progress_bar_);

    auto* status_bar = new QStatusBar(this);
    status_bar->setObjectName(QStringLiteral("status_bar"));
    status_bar->setFont(desktop_font_for(status_bar));
    status_bar->setFixedHeight(status_height);
    status_bar->setSizeGripEnabled(true);
    setStatusBar(status_bar);
    return status_bar;
}

int ControlledWindow::fit_status_bar_to_its_text() {
    QStatusBar* const bar = statusBar();
    if (bar->layout() == nullptr) return 0;
    bar->layout()->activate();
    const int needed = bar->layout()->minimumSize().height();
    const int laid_out = bar->minimumHeight();
    if (needed <= laid_out) return 0;
    bar->setFixedHeight(needed);
    return needed - laid_out;
}

void ControlledWindow::show_progress(int position, int max) {
    progress_bar_->setRange(0, max);
    progress_bar_->setValue(position);
}

void ControlledWindow::ask_refresh_after(std::chrono::milliseconds delay) {
    refresh_timer_.call_after(delay);
}

void ControlledWindow::closeEvent(QCloseEvent* event) {
    if (may_close()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void ControlledWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (std::exchange(placed_on_screen_, true)) return;
    frame_settling_.start();
    keep_inside_screen();
    // The frame's size may be known only once the window is up; look again.
    QTimer::singleShot(0, this, &ControlledWindow::keep_inside_screen);
}

// A window manager puts its frame (the title bar) around the window some
// time after it is shown, and moves or resizes it then: the window looks
// again each time, for a while, so that the frame it learns of fits too.
void ControlledWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (frame_settling_.isValid() && !frame_settling_.hasExpired(kFrameSettlingMilliseconds)) {
        keep_inside_screen();
    }
}

void ControlledWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (frame_settling_.isValid() && !frame_settling_.hasExpired(kFrameSettlingMilliseconds)) {
        keep_inside_screen();
    }
}

// At its described place the window may hang off a small or scaled screen:
// then it is moved, never shrunk, until all of it shows.
void ControlledWindow::keep_inside_screen() {
    const QRect area = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    const PixelRect inside = moved_inside({frame.x(), frame.y(), frame.width(), frame.height()},
                                          {area.x(), area.y(), area.width(), area.height()});
    const QPoint shift(inside.left - frame.x(), inside.top - frame.y());
    if (!shift.isNull()) move(pos() + shift);
}

void ControlledWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (accepts_drop(dropped_items(event->mimeData(), path_bytes_))) event->acceptProposedAction();
}

void ControlledWindow::dropEvent(QDropEvent* event) {
    if (take_drop(dropped_items(event->mimeData(), path_bytes_))) event->acceptProposedAction();
}

}  // namespace filesend
