#pragma once
// The window's display operations for the transfer core. Any thread may call
// them: they only change the display model and ask for a refresh, and the
// window's thread copies the model into the widgets at most once per refresh
// interval. A connection thread therefore never waits for the window's
// thread, and a stop that waits for connection threads cannot deadlock.

#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/transfer_display.h"
#include "ui/display_model.h"

namespace filesend {

// The widgets' side of the display; called on the window's thread only.
class DisplayView {
public:
    virtual ~DisplayView() = default;
    virtual void show_snapshot(const DisplaySnapshot& snapshot) = 0;
    virtual void show_message_box(const QString& text) = 0;
};

class WindowDisplay final : public TransferDisplay {
public:
    // About 30 refreshes a second, however fast the chunks go.
    static constexpr std::chrono::milliseconds kRefreshInterval{33};

    // Made on the window's thread; refreshes run there.
    explicit WindowDisplay(DisplayView& view);
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;

    void set_status_text(std::string_view text) override;
    void set_progress_max(std::int32_t max) override;
    void set_progress_position(std::int32_t position) override;
    std::int32_t progress_position() const override;
    void set_button_enabled(Button button, bool enabled) override;
    void show_message(std::string_view text) override;

    // The file-name box's text, mirrored on every change (window's thread).
    void set_file_name(const QString& text);
    // The mirror as the bytes the file system takes.
    std::string file_name() const;

    // While one exists, changes made on the window's thread reach the widgets
    // together when the last one ends, so a handler's steps show as one.
    class Batch {
    public:
        explicit Batch(WindowDisplay& display);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        WindowDisplay& display_;
    };

    DisplaySnapshot snapshot() const { return model_.snapshot(); }
    // How often the widgets have been brought up to date.
    std::uint64_t refresh_count() const { return refresh_count_.load(); }

private:
    void changed();
    void refresh();
    void refresh_batched_changes();
    bool on_window_thread() const;

    DisplayView& view_;
    DisplayModel model_;
    // Window's thread only.
    int open_batches_ = 0;
    bool batched_change_ = false;
    std::atomic<bool> refresh_pending_{false};
    std::atomic<std::uint64_t> refresh_count_{0};
    QTimer refresh_timer_;
};

}  // namespace filesend
