#pragma once
// What the send and the receive window do alike around their controller: the
// frame's fonts and icon at the design's place, moved onto its screen when
// first shown; the progress bar docked at the bottom and the status bar; the
// refresh the controller asks for; and closing and drops, which the
// controller decides.

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <chrono>
#include <functional>
#include <string>

#include "controller/dropped_file.h"
#include "controller/send_layout.h"
#include "ui/window_thread_timer.h"

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QMoveEvent;
class QResizeEvent;
class QProgressBar;
class QShowEvent;
class QStatusBar;
class QWidget;

namespace filesend {

class ControlledWindow : public QMainWindow {
    Q_OBJECT

public:
    // A dropped item's local path as its controller takes it.
    using PathBytes = std::string (*)(const QString& path);

    ~ControlledWindow() override;

protected:
    // refresh runs on the window's thread once a refresh asked for is due.
    ControlledWindow(std::function<void()> refresh, PathBytes path_bytes, QWidget* parent);

    // The window's fonts, title and icon; returns the scale of its layout.
    LayoutScale set_up_frame(const QString& title);
    // A client area of that size with its frame's corner at place, never
    // smaller than minimum; the window takes drops.
    void place_frame(PixelSize client, PixelSize minimum,
                     PixelPoint place = kSendDesignWindowPlace);
    // The desktop's font may be taller than the design's status bar: the bar
    // grows to the least height its labels ask for, so that their text's
    // ink shows whole. Returns by how much, for the window to grow as well
    // so that the controls above keep their places.
    int fit_status_bar_to_its_text();
    // The progress bar at the client area's bottom across its whole width
    // (every other control keeps its place and size when resized), and the
    // status bar in the desktop's font, each as high as laid out. Returns
    // the status bar for the window's labels.
    QStatusBar* create_bars(QWidget* client, int progress_height, int status_height);
    void show_progress(int position, int max);
    // Any thread.
    void ask_refresh_after(std::chrono::milliseconds delay);

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What the controller says: whether the window may close, whether it
    // takes the dragged items, and what it does with them when dropped.
    virtual bool may_close() = 0;
    virtual bool accepts_drop(const DroppedItems& items) const = 0;
    virtual bool take_drop(const DroppedItems& items) = 0;

    void keep_inside_screen();

    PathBytes path_bytes_;
    QProgressBar* progress_bar_ = nullptr;
    bool placed_on_screen_ = false;
    // From the first show, while the window manager may still add its frame.
    static constexpr qint64 kFrameSettlingMilliseconds = 2000;
    QElapsedTimer frame_settling_;
    // The derived window's controller, destroyed before this, may still ask
    // for refreshes while it stops.
    WindowThreadTimer refresh_timer_;
};

}  // namespace filesend
