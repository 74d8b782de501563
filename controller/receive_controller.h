#pragma once
// What the receive window does, whatever draws it: the host, port and folder
// boxes, Browse, Receive, Cancel and Exit, closing, the boxes and their
// choices, the controls' state for each stage, the title's percent, the
// status bar, the received file's row, dropped folders and what is
// remembered between runs. The receive runs through a ReceiveRunner off the
// window's thread; its progress reaches the window as paced refreshes, and
// its questions wait on the receiving thread for the box the window's
// thread shows.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "controller/dropped_file.h"
#include "controller/folder_space.h"
#include "controller/paced_refresh.h"
#include "controller/receive_command_line.h"
#include "controller/receive_rate.h"
#include "controller/receive_runner.h"
#include "controller/receive_states.h"
#include "controller/receive_view.h"
#include "protocol/default_port.h"

namespace filesend {

class ReceiveController final : private ReceiveEvents {
public:
    static constexpr std::string_view kInitialPortText = kDefaultPortText;
    using Clock = std::function<ReceiveRate::Clock::time_point()>;

    // The view, the runner and the memory must outlive the controller.
    // caption: the boxes' caption; default_folder: where files go until a
    // folder is chosen (the user's download folder); free_space: what a
    // folder has free, asked before a file is written.
    ReceiveController(ReceiveView& view, ReceiveRunner& runner, ReceiveMemory& memory,
                      std::string caption, std::string default_folder,
                      Clock clock = ReceiveRate::Clock::now,
                      FolderSpace free_space = folder_free_space);
    // Stops a receive still going (its part kept) and waits for its thread.
    ~ReceiveController() override;
    ReceiveController(const ReceiveController&) = delete;
    ReceiveController& operator=(const ReceiveController&) = delete;

    // Once the view's controls exist: fills the boxes from the command line,
    // else from what was remembered, and shows the state.
    void start(const ReceiveArguments& arguments);

    // The view's events, on the window's thread.
    void on_host_edited(std::string text) { host_text_ = std::move(text); }
    void on_port_edited(std::string text) { port_text_ = std::move(text); }
    void on_folder_edited(std::string text) { folder_text_ = std::move(text); }
    void on_browse_clicked();
    // Also Enter in the host or the port box.
    void on_receive_clicked();
    void on_cancel_clicked();
    void on_exit_clicked();
    void on_copy_clicked();
    void on_open_folder_clicked();
    // A drop of one folder chooses where to save, while Browse could.
    bool accepts_drop(const DroppedItems& items) const;
    bool on_drop(const DroppedItems& items);
    // Returns whether the window may close; while receiving, asks first.
    bool on_close_requested();
    // Window's thread: shows the state, then the box a question or the end
    // of a receive asks for. Also what refresh_after asks for.
    void refresh_now() { refresh_.refresh_now(); }

    ReceiveStage stage() const { return stage_; }
    std::uint64_t refresh_count() const { return refresh_.refresh_count(); }

private:
    // The folder has less free space than the file still needs.
    struct LittleSpace {
        SpaceNeeded needed;
        std::int64_t free_bytes = 0;
    };
    using Asked = std::variant<ExistingFile, FoundPart, LittleSpace>;
    struct Question {
        Asked asked;
        bool shown = false;
        std::optional<std::size_t> button;  // the one pressed
    };
    using Outcome = std::variant<ReceiveResult, ReceiveFailure>;

    // ReceiveEvents, on the receiving thread.
    void on_progress(const ReceiveProgress& progress) override;
    ExistingFileChoice on_existing_file(const ExistingFile& existing) override;
    PartChoice on_part_found(const FoundPart& part) override;
    bool on_space_needed(const SpaceNeeded& needed) override;
    void on_finished(const ReceiveResult& result) override;
    void on_failed(const ReceiveFailure& failure) override;

    // Waits for the window's answer; nothing when the receive is stopping.
    std::optional<std::size_t> ask(Asked asked);
    void refresh();
    void show_state();
    void answer_question();
    void end_run();
    void show_result(const ReceiveResult& result);
    void show_failure(const ReceiveFailure& failure);
    void start_receive();
    // Whether the folder is there to save into, made if the user asks.
    bool folder_ready();
    // Runs the request: the last one again after a refused part.
    void start_run(const ReceiveRequest& request);
    // Any question gets "stop", and the run is told to stop.
    void stop_run();
    void choose_folder(const std::string& folder);
    std::size_t show_box(const ReceiveBox& box);
    template <typename Handler>
    void run_handler(Handler&& handler);

    ReceiveView& view_;
    ReceiveRunner& runner_;
    ReceiveMemory& memory_;
    const std::string caption_;
    const std::string default_folder_;
    Clock clock_;
    FolderSpace free_space_;

    // The window's thread's own.
    std::string host_text_;
    std::string port_text_{kInitialPortText};
    std::string folder_text_;
    ReceiveStage stage_ = ReceiveStage::ready;
    std::string sender_;        // "host:port" of the last receive
    ReceiveRequest request_;    // the last receive's
    std::string status_after_;  // what the status bar says once a run ended
    ReceiveEnding last_ending_ = ReceiveEnding::none;
    std::string final_path_;     // of the last whole file, UTF-8
    ReceivedFileView received_;  // the last whole file's row
    ReceiveRate rate_;
    bool in_box_ = false;   // a box is up: refreshes only draw
    bool closing_ = false;  // the run ends because the window closes

    // Shared with the receiving thread.
    std::mutex mutex_;
    std::condition_variable answered_;
    ReceiveProgress progress_;
    std::optional<Question> question_;
    std::optional<Outcome> outcome_;
    bool stopping_ = false;

    PacedRefresh refresh_;
};

}  // namespace filesend
