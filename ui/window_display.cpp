#include "ui/window_display.h"

#include <QFile>
#include <QThread>

namespace filesend {

WindowDisplay::WindowDisplay(DisplayView& view) : view_(view) {
    refresh_timer_.setSingleShot(true);
    refresh_timer_.setInterval(kRefreshInterval);
    QObject::connect(&refresh_timer_, &QTimer::timeout, &refresh_timer_, [this] { refresh(); });
}

void WindowDisplay::set_status_text(std::string_view text) {
    if (model_.set_status_text(text)) changed();
}

void WindowDisplay::set_progress_max(std::int32_t max) {
    if (model_.set_progress_max(max)) changed();
}

void WindowDisplay::set_progress_position(std::int32_t position) {
    if (model_.set_progress_position(position)) changed();
}

std::int32_t WindowDisplay::progress_position() const { return model_.progress_position(); }

void WindowDisplay::set_button_enabled(Button button, bool enabled) {
    if (model_.set_button_enabled(button, enabled)) changed();
}

void WindowDisplay::show_message(std::string_view text) {
    const QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (on_window_thread()) {
        refresh_batched_changes();  // the window behind the box is up to date
        view_.show_message_box(message);
        return;
    }
    // Only the window's thread shows boxes; from elsewhere the box is posted
    // rather than waited for, so that no thread ever waits for the window.
    QMetaObject::invokeMethod(
        &refresh_timer_, [this, message] { view_.show_message_box(message); },
        Qt::QueuedConnection);
}

void WindowDisplay::set_file_name(const QString& text) {
    model_.set_file_name(QFile::encodeName(text).toStdString());
}

std::string WindowDisplay::file_name() const { return model_.file_name(); }

void WindowDisplay::changed() {
    // The window's own handlers see their changes at once, or when their
    // batch ends.
    if (on_window_thread()) {
        if (open_batches_ > 0) {
            batched_change_ = true;
        } else {
            refresh();
        }
        return;
    }
    // One posted call per refresh interval, however many changes come in it;
    // the refresh reads the model when it runs, so it always ends on the latest.
    if (refresh_pending_.exchange(true)) return;
    QMetaObject::invokeMethod(
        &refresh_timer_,
        [this] {
            if (!refresh_timer_.isActive()) refresh_timer_.start();
        },
        Qt::QueuedConnection);
}

void WindowDisplay::refresh() {
    // Cleared before the read: a change after this point asks again.
    refresh_pending_.store(false);
    view_.show_snapshot(model_.snapshot());
    refresh_count_.fetch_add(1, std::memory_order_relaxed);
}

void WindowDisplay::refresh_batched_changes() {
    if (!batched_change_) return;
    batched_change_ = false;
    refresh();
}

WindowDisplay::Batch::Batch(WindowDisplay& display) : display_(display) {
    ++display_.open_batches_;
}

WindowDisplay::Batch::~Batch() {
    if (--display_.open_batches_ == 0) display_.refresh_batched_changes();
}

bool WindowDisplay::on_window_thread() const {
    return QThread::currentThread() == refresh_timer_.thread();
}

}  // namespace filesend
