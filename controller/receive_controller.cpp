/*
 * Drives the receive window: clicks, drops and close requests start or stop a run, and the run's
 * callbacks become window states and boxes. The callbacks come on a thread other than the
 * window's, store what they bring under mutex_ and request a refresh. On the window's thread,
 * refresh shows the state, puts a waiting question in a box and ends a finished run. A question
 * blocks the run in ask until a button or stop_run releases it. stage_ and the texts have no lock
 * and belong to the window's thread.
 */
#include "controller/receive_controller.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <type_traits>
#include <utility>

#include "controller/receive_texts.h"
#include "controller/sender_address.h"
#include "texts/catalog.h"

namespace filesend {
namespace {

constexpr std::int32_t kProgressMax = 1000;

std::filesystem::path path_of(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// Truncates, so the bar is full only when done reaches size: 1 of 3 gives 333. The long double
// keeps done times 1000 from overflowing 64 bits on huge files; a size of 0 or less, not yet known
// or an empty file, gives 0.
std::int32_t progress_position(std::int64_t done, std::int64_t size) {
    if (size <= 0) return 0;
    const std::int64_t clamped = std::clamp<std::int64_t>(done, 0, size);
    return static_cast<std::int32_t>(static_cast<long double>(clamped) * kProgressMax /
                                     static_cast<long double>(size));
}

bool is_folder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path_of(path), error);
}

// Sets the flag for as long as it lives.
class Raised {
public:
    explicit Raised(bool& flag) : flag_(flag) { flag_ = true; }
    // Runs on an exception too, so a box that throws does not leave refresh held back.
    ~Raised() { flag_ = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

private:
    bool& flag_;
};

}  // namespace

// The view, runner and memory are kept by reference and must outlive the controller, whose
// destructor still uses the runner.
ReceiveController::ReceiveController(ReceiveView& view, ReceiveRunner& runner,
                                     ReceiveMemory& memory, std::string caption,
                                     std::string default_folder, Clock clock,
                                     FolderSpace free_space)
    : view_(view),
      runner_(runner),
      memory_(memory),
      caption_(std::move(caption)),
      default_folder_(std::move(default_folder)),
      clock_(std::move(clock)),
      free_space_(std::move(free_space)),
      refresh_([this](std::chrono::milliseconds delay) { view_.refresh_after(delay); },
               [this] { refresh(); }) {}

ReceiveController::~ReceiveController() {
    // Stopping comes first: a run blocked in ask would otherwise never finish, and join would wait
    // forever.
    stop_run();
    runner_.join();
}

void ReceiveController::start(const ReceiveArguments& arguments) {
    view_.set_recent_senders(memory_.senders());
    if (arguments.sender) {
        host_text_ = arguments.sender->host;
        view_.set_host_text(host_text_);
        if (arguments.sender->port) {
            port_text_ = std::to_string(*arguments.sender->port);
            view_.set_port_text(port_text_);
        }
    }
    // The command line wins over the remembered folder, and that over the default.
    folder_text_ = arguments.folder.value_or(memory_.folder().value_or(default_folder_));
    view_.set_folder_text(folder_text_);
    refresh_.refresh_now();
}

void ReceiveController::on_browse_clicked() {
    run_handler([this] {
        const std::optional<std::string> chosen = view_.choose_folder(folder_text_);
        // A dismissed dialog or an empty path leaves the folder as it was.
        if (chosen && !chosen->empty()) choose_folder(*chosen);
    });
}

void ReceiveController::on_receive_clicked() {
    if (stage_ == ReceiveStage::receiving || stage_ == ReceiveStage::stopping) return;
    run_handler([this] { start_receive(); });
}

void ReceiveController::on_cancel_clicked() {
    if (stage_ != ReceiveStage::receiving) return;
    // Does not wait for the run: the window stays in stopping until the run reports its outcome
    // and a refresh ends it.
    stage_ = ReceiveStage::stopping;
    stop_run();
    refresh_.refresh_now();
}

void ReceiveController::on_exit_clicked() { view_.close_window(); }

void ReceiveController::on_copy_clicked() {
    // Empty until a run has ended whole, and cleared again by start_run.
    if (received_.sha256_hex.empty()) return;
    view_.copy_to_clipboard(received_.sha256_hex);
    status_after_ = digest_copied_status();
    refresh_.refresh_now();
}

void ReceiveController::on_open_folder_clicked() {
    if (final_path_.empty() || view_.show_in_folder(final_path_)) return;
    show_box(open_folder_failed_box(final_path_, caption_));
}

bool ReceiveController::accepts_drop(const DroppedItems& items) const {
    // A folder can be dropped only while the browse button is enabled, so it cannot change during
    // a run.
    return receive_enabled(stage_).browse && items.size() == 1 && is_folder(items.front());
}

bool ReceiveController::on_drop(const DroppedItems& items) {
    if (!accepts_drop(items)) return false;
    choose_folder(items.front());
    return true;
}

// Returns whether the window may close. With a run under way it asks first, then stops the run and
// waits for it here.
bool ReceiveController::on_close_requested() {
    if (stage_ == ReceiveStage::receiving) {
        if (show_box(close_while_receiving_box(caption_)) != kStopAndClose) return false;
        // The run may have ended while the box was up; then nothing is stopped.
        if (stage_ != ReceiveStage::receiving) return true;
        stage_ = ReceiveStage::stopping;
    }
    if (stage_ == ReceiveStage::stopping) {
        // Set before end_run, which would otherwise raise notices and boxes for a window that is
        // closing.
        closing_ = true;
        stop_run();
        runner_.join();
        end_run();
    }
    return true;
}

void ReceiveController::on_progress(const ReceiveProgress& progress) {
    {
        const std::lock_guard lock(mutex_);
        progress_ = progress;
    }
    refresh_.request();
}

ExistingFileChoice ReceiveController::on_existing_file(const ExistingFile& existing) {
    // No answer, as when the run is stopped during the question, counts as stop.
    switch (ask(existing).value_or(kStopOnExisting)) {
        case kKeepBoth:
            return ExistingFileChoice::keep_both;
        case kReplace:
            return ExistingFileChoice::replace;
        default:
            return ExistingFileChoice::stop;
    }
}

PartChoice ReceiveController::on_part_found(const FoundPart& part) {
    const std::optional<std::size_t> button = ask(part);
    return button ? part_choice_of(part, *button) : PartChoice::stop;
}

bool ReceiveController::on_space_needed(const SpaceNeeded& needed) {
    const std::optional<std::int64_t> free_bytes = free_space_(needed.folder);
    // An unknown figure does not hold up the run, and an exact fit is enough: 100 bytes needed and
    // 100 free asks nothing.
    if (!free_bytes || *free_bytes >= needed.bytes) return true;
    const auto button =
        ask(LittleSpace{.needed = needed, .free_bytes = *free_bytes}).value_or(kStopOnLittleSpace);
    return button == kReceiveAnyway;
}

void ReceiveController::on_finished(const ReceiveResult& result) {
    {
        const std::lock_guard lock(mutex_);
        // Only stored here; end_run joins the run, which must happen on the window's thread and
        // not on the run's own.
        outcome_.emplace(std::in_place_type<ReceiveResult>, result);
    }
    refresh_.request();
}

void ReceiveController::on_failed(const ReceiveFailure& failure) {
    {
        const std::lock_guard lock(mutex_);
        outcome_.emplace(std::in_place_type<ReceiveFailure>, failure);
    }
    refresh_.request();
}

// Called on the run's thread, which it blocks. On the window's thread it would wait for a refresh
// that could never run.
std::optional<std::size_t> ReceiveController::ask(Asked asked) {
    std::unique_lock lock(mutex_);
    if (stopping_) return std::nullopt;
    question_ = Question{.asked = std::move(asked), .shown = false, .button = std::nullopt};
    // The request calls into the view, so it is made without the lock that the refresh itself
    // needs.
    lock.unlock();
    refresh_.request();
    lock.lock();
    // The condition is checked again at each wake-up, and a stop or a withdrawn question ends the
    // wait as well as a button does.
    answered_.wait(lock, [this] { return stopping_ || !question_ || question_->button; });
    // A stop wins over a button pressed at the same moment.
    const std::optional<std::size_t> button =
        stopping_ || !question_ ? std::nullopt : question_->button;
    question_.reset();
    return button;
}

void ReceiveController::refresh() {
    show_state();
    if (in_box_) return;  // a box is up: the questions and the end wait for it
    answer_question();
    bool ended = false;
    {
        const std::lock_guard lock(mutex_);
        ended = outcome_.has_value();
    }
    // Called with the lock released: end_run waits for the run, whose callbacks may still need
    // mutex_.
    if (ended) end_run();
}

void ReceiveController::show_state() {
    ReceiveProgress progress;
    {
        const std::lock_guard lock(mutex_);
        // Copied so that the lock is not held while the view draws.
        progress = progress_;
    }
    ReceiveWindowState shown;
    shown.title = receive_title(std::nullopt);
    shown.from_text = sender_;
    shown.progress_max = kProgressMax;
    shown.received = received_;
    switch (stage_) {
        case ReceiveStage::receiving: {
            // The rate is sampled only while file data arrives; in other phases it is given as 0.
            const double rate = progress.phase == ReceivePhase::receiving
                                    ? rate_.sample(progress.done, clock_())
                                    : 0;
            shown.title = receive_title(percent_done(progress.done, progress.size));
            shown.status_text = progress_status_text(progress, sender_, rate);
            if (progress.phase == ReceivePhase::receiving) shown.status_name = progress.name;
            shown.progress_position = progress_position(progress.done, progress.size);
            break;
        }
        case ReceiveStage::stopping:
            shown.status_text = stopping_status();
            shown.progress_position = progress_position(progress.done, progress.size);
            break;
        case ReceiveStage::done:
            shown.status_text = status_after_;
            shown.status_name = received_.summary_name;  // cut where it is too long
            shown.progress_position = kProgressMax;
            break;
        case ReceiveStage::ready:
            shown.status_text = status_after_;
            shown.progress_position = progress_position(progress.done, progress.size);
            break;
    }
    shown.stage = stage_;
    shown.last_ending = last_ending_;
    shown.enabled = receive_enabled(stage_);
    // Worked out from the new button states while the view still has its old focus, so the view
    // knows where to move it before disabling anything.
    shown.focus = focus_after(kReceiveControls, view_.focused_control(), shown.enabled);
    view_.show_state(shown);
}

void ReceiveController::answer_question() {
    Asked asked;
    {
        const std::lock_guard lock(mutex_);
        // Marked as shown under the lock, so later refreshes do not put up the same question
        // again.
        if (stopping_ || !question_ || question_->shown) return;
        question_->shown = true;
        // A copy, because ask may drop the question while the box is still up.
        asked = question_->asked;
    }
    const ReceiveBox box = std::visit(
        [this](const auto& question) {
            using Kind = std::decay_t<decltype(question)>;
            if constexpr (std::is_same_v<Kind, ExistingFile>) {
                return existing_file_box(question, caption_);
            } else if constexpr (std::is_same_v<Kind, FoundPart>) {
                return part_found_box(question, caption_);
            } else {
                // The last branch takes whatever is not named above, so a new kind of question
                // needs its own branch before it.
                return little_space_box(question.needed, question.free_bytes, caption_);
            }
        },
        asked);
    const std::size_t button = show_box(box);
    {
        const std::lock_guard lock(mutex_);
        // A stop may have withdrawn the question meanwhile; then the button is dropped.
        if (question_) question_->button = button;
    }
    answered_.notify_all();
}

void ReceiveController::end_run() {
    // Joined before the outcome is taken, so no callback can still change it.
    runner_.join();
    std::optional<Outcome> outcome;
    {
        const std::lock_guard lock(mutex_);
        // Emptied as it is read, so the refreshes that follow do not end the same run twice.
        outcome = std::exchange(outcome_, std::nullopt);
        question_.reset();
    }
    // The run ended without reporting either a result or a failure.
    if (!outcome) {
        stage_ = ReceiveStage::ready;
        return;
    }
    if (const auto* result = std::get_if<ReceiveResult>(&*outcome)) {
        show_result(*result);
    } else {
        show_failure(std::get<ReceiveFailure>(*outcome));
    }
}

void ReceiveController::show_result(const ReceiveResult& result) {
    stage_ = ReceiveStage::done;
    status_after_ = receive_done_status() + " " + result.name;
    last_ending_ = ReceiveEnding::whole;
    final_path_ = utf8_of(result.final_path);
    received_ = {.summary = received_summary(result),
                 .summary_name = result.name,
                 .sha256_hex = result.sha256_hex};
    // May run inside the refresh that called end_run; the fields above are set first because
    // show_state reads them.
    refresh_.refresh_now();
    if (closing_) return;
    if (!view_.is_in_front()) view_.notify(done_notice(result));
    if (const auto box = name_changed_box(result, caption_)) show_box(*box);
}

void ReceiveController::show_failure(const ReceiveFailure& failure) {
    stage_ = ReceiveStage::ready;
    const bool stopped = failure.kind() == ReceiveFailureKind::stopped;
    status_after_ = stopped ? receive_stopped_status() : receive_failed_status();
    last_ending_ = stopped ? ReceiveEnding::stopped : ReceiveEnding::failed;
    refresh_.refresh_now();
    if (closing_) return;
    if (!view_.is_in_front()) view_.notify(failure_notice(failure, sender_));
    const std::size_t button = show_box(failure_box(failure, sender_, caption_));
    // Only a refused part offers a new start; the old run is already joined, so the runner can
    // take another.
    if (failure.kind() == ReceiveFailureKind::part_refused && button == kStartOverAsNew) {
        // The part stays as it is; the file goes to the next free name.
        ReceiveRequest again = request_;
        again.start_over = true;
        start_run(again);
        refresh_.refresh_now();
    }
}

void ReceiveController::start_receive() {
    const SenderAddress address = sender_address(host_text_);
    // A port typed with the host wins: "host:5000" beside a port box of 6000 uses 5000, writes it
    // to the box and never parses the box's text.
    const std::uint16_t port = address.port ? *address.port : receive_port(port_text_);
    if (address.port) {
        port_text_ = std::to_string(port);
        view_.set_port_text(port_text_);
    }
    // The user has already seen a box in this case, so the handler ends quietly.
    if (!folder_ready()) return;
    ReceiveRequest request;
    request.host = address.host;
    request.port = port;
    request.folder = path_of(folder_text_);

    // Sender and folder are remembered only once both have been accepted, so a mistyped address
    // does not enter the list.
    sender_ = sender_text(address.host, port);
    const std::vector<std::string> senders = with_recent_sender(memory_.senders(), sender_);
    memory_.remember_senders(senders);
    view_.set_recent_senders(senders);
    memory_.remember_folder(folder_text_);
    start_run(request);
}

// True when the folder exists or has just been made. An unusable text throws to run_handler, which
// shows the box; a refusal or a failed creation returns false after its own box.
bool ReceiveController::folder_ready() {
    if (is_folder(folder_text_)) return true;
    const std::filesystem::path folder = path_of(folder_text_);
    std::error_code error;
    if (folder_text_.empty()) {
        throw BadSenderAddress(translated("Type a folder into 保存到, or choose one with 瀏覽"));
    }
    // Looks at the link itself, so a link with a missing target counts as existing and no offer is
    // made to create a folder there.
    if (std::filesystem::exists(std::filesystem::symlink_status(folder, error))) {
        throw BadSenderAddress(translated("\"{folder}\" is not a folder: choose one with 瀏覽",
                                          {{"folder", folder_text_}}));
    }
    if (show_box(missing_folder_box(folder_text_, caption_)) != kMakeFolder) return false;
    // Makes missing parent folders as well.
    std::filesystem::create_directories(folder, error);
    if (error) {
        show_box(input_error_box(
            translated("The folder \"{folder}\" could not be made", {{"folder", folder_text_}}),
            caption_, error.message()));
        return false;
    }
    return true;
}

// Clears everything the last run left and starts the runner last, because its callbacks may come
// before start returns. The request is kept so that show_failure can repeat it.
void ReceiveController::start_run(const ReceiveRequest& request) {
    request_ = request;
    {
        const std::lock_guard lock(mutex_);
        progress_ = {};
        outcome_.reset();
        question_.reset();
        stopping_ = false;
    }
    rate_.reset();
    received_ = {};
    final_path_.clear();
    status_after_.clear();
    closing_ = false;
    stage_ = ReceiveStage::receiving;
    runner_.start(request_, *this);
}

void ReceiveController::stop_run() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock so that ask cannot miss it between its check and its wait. It stays
        // set until the next start_run, so later questions return at once.
        stopping_ = true;
    }
    answered_.notify_all();
    runner_.stop();
}

void ReceiveController::choose_folder(const std::string& folder) {
    folder_text_ = folder;
    view_.set_folder_text(folder);
    memory_.remember_folder(folder);
}

std::size_t ReceiveController::show_box(const ReceiveBox& box) {
    std::size_t button = 0;
    {
        // While the flag is up refresh still redraws the state but opens no second box and ends no
        // run. The inner scope lowers it before the request below.
        const Raised up(in_box_);
        button = view_.show_box(box);
    }
    // What came while the box was up waits for a refresh of its own.
    refresh_.request();
    return button;
}

// An error ends the handler where it arose and is shown in a box; none may
// leave into the event loop. What the handler changed shows at once.
template <typename Handler>
void ReceiveController::run_handler(Handler&& handler) {
    try {
        handler();
        refresh_.refresh_now();
    } catch (const std::exception& error) {
        // An error while starting the runner comes after the stage became receiving; without this
        // the window would wait for a run that never began. Other stages are kept.
        stage_ = stage_ == ReceiveStage::receiving ? ReceiveStage::ready : stage_;
        refresh_.refresh_now();
        show_box(input_error_box(error.what(), caption_));
    }
}

}  // namespace filesend
