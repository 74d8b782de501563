/*
 * Connects the receive window's widgets to its controller in both directions. Widget signals,
 * close requests and drops go to controller_, which answers through the ReceiveView methods:
 * show_state redraws everything from one state, and the others set a box's text, open a dialog or
 * reach the desktop. Text crosses this border as UTF-8 on the controller's side and QString on the
 * widgets' side. The window takes no decisions of its own, so a change in behaviour belongs in the
 * controller.
 */
#include "ui/receive_window.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/control_changes.h"
#include "ui/status_line_label.h"
#include "ui/window_controls.h"

namespace filesend {
namespace {

QString text_of(const std::string& utf8) { return QString::fromStdString(utf8); }

// Paths go to the controller as UTF-8.
std::string utf8_of(const QString& text) { return text.toStdString(); }

}  // namespace

// The refresh callback given to the base uses controller_, which is constructed after the base and
// the widget pointers, so it must not run before the constructor's body. The controller likewise
// receives a reference to a window whose controls do not exist yet.
ReceiveWindow::ReceiveWindow(ReceiveWindowParts parts, const QString& default_folder,
                             const ReceiveArguments& arguments, QWidget* parent)
    : ControlledWindow([this] { controller_.refresh_now(); }, utf8_of, parent),
      parts_(parts),
      controller_(*this, parts.runner, parts.memory,
                  QCoreApplication::applicationName().toStdString(), default_folder.toStdString()) {
    // The widget pointers are null until the controls are created, and connect_controls uses them.
    // The controller starts last, when its view can show state and the signals already reach it.
    create_controls();
    connect_controls();
    controller_.start(arguments);
}

ReceiveWindow::~ReceiveWindow() = default;

void ReceiveWindow::connect_controls() {
    // This signal and the textChanged signals below also fire when the program changes the text. A
    // set_host_text, set_port_text or set_folder_text call that alters its box therefore comes
    // back to the controller as an edit, before the setter returns.
    connect(host_box_, &QComboBox::editTextChanged, this,
            [this](const QString& text) { controller_.on_host_edited(text.toStdString()); });
    connect(port_edit_, &QLineEdit::textChanged, this,
            [this](const QString& text) { controller_.on_port_edited(text.toStdString()); });
    // Enter where the sender is typed receives from it.
    for (QWidget* sender_box :
         {static_cast<QWidget*>(host_box_->lineEdit()), static_cast<QWidget*>(port_edit_)}) {
        // Enter takes the same path as the Receive button, so the controller has one entry point
        // for both.
        on_enter(sender_box, [this] { controller_.on_receive_clicked(); });
    }
    connect(folder_edit_, &QLineEdit::textChanged, this,
            [this](const QString& text) { controller_.on_folder_edited(text.toStdString()); });
    connect(browse_button_, &QPushButton::clicked, this,
            [this] { controller_.on_browse_clicked(); });
    connect(receive_button_, &QPushButton::clicked, this,
            [this] { controller_.on_receive_clicked(); });
    connect(cancel_button_, &QPushButton::clicked, this,
            [this] { controller_.on_cancel_clicked(); });
    connect(exit_button_, &QPushButton::clicked, this, [this] { controller_.on_exit_clicked(); });
    connect(copy_button_, &QPushButton::clicked, this, [this] { controller_.on_copy_clicked(); });
    connect(open_folder_button_, &QPushButton::clicked, this,
            [this] { controller_.on_open_folder_clicked(); });
}

QString ReceiveWindow::status_text() const { return status_label_->line(); }

QString ReceiveWindow::shown_status_text() const { return status_label_->text(); }

QString ReceiveWindow::from_text() const { return from_label_->text(); }

bool ReceiveWindow::may_close() { return controller_.on_close_requested(); }

// This only asks whether the items would be taken; take_drop is the call that acts on them.
bool ReceiveWindow::accepts_drop(const DroppedItems& items) const {
    return controller_.accepts_drop(items);
}

bool ReceiveWindow::take_drop(const DroppedItems& items) { return controller_.on_drop(items); }

// Redraws the whole window from one state, so nothing shown depends on which state came before. It
// does not touch the host, port and folder texts, which have their own setters and may be in the
// middle of an edit.
void ReceiveWindow::show_state(const ReceiveWindowState& state) {
    setWindowTitle(text_of(state.title));
    status_label_->set_line(text_of(state.status_text), text_of(state.status_name));
    from_label_->setText(text_of(state.from_text));
    // An empty sender text hides the label, so it takes up no room in the status bar.
    from_label_->setVisible(!state.from_text.empty());
    show_progress(state.progress_position, state.progress_max);
    received_label_->set_line(text_of(state.received.summary),
                              text_of(state.received.summary_name));
    sha256_edit_->setText(text_of(state.received.sha256_hex));
    // setText leaves the cursor at the end, which would scroll a digest wider than its box; moving
    // it to 0 shows the first digits.
    sha256_edit_->setCursorPosition(0);
    // Enabled states and focus are applied together, after the texts, with widget_of turning each
    // control into its widget.
    apply_control_changes(control_changes(kReceiveControls, state.enabled, state.focus),
                          [this](ReceivePart control) { return widget_of(control); });
}

std::optional<ReceivePart> ReceiveWindow::focused_control() const {
    // focusWidget() is the window's own record of its focused child, so it still gives an answer
    // while another window is active.
    const QWidget* focused = focusWidget();
    for (const ReceivePart control : kReceiveControls.tab_order) {
        const QWidget* widget = widget_of(control);
        // Focus on a child inside a control counts as focus on the control. With nothing focused,
        // isAncestorOf(nullptr) is false.
        if (widget == focused || (widget != nullptr && widget->isAncestorOf(focused))) {
            return control;
        }
    }
    return std::nullopt;
}

QWidget* ReceiveWindow::widget_of(ReceivePart control) const {
    // There is no default label, so the compiler can warn when a new ReceivePart has no case here.
    // Callers must be ready for null, which the parts that take no focus give.
    switch (control) {
        case ReceivePart::host_box:
            return host_box_;
        case ReceivePart::port_edit:
            return port_edit_;
        case ReceivePart::folder_edit:
            return folder_edit_;
        case ReceivePart::browse_button:
            return browse_button_;
        case ReceivePart::receive_button:
            return receive_button_;
        case ReceivePart::cancel_button:
            return cancel_button_;
        case ReceivePart::exit_button:
            return exit_button_;
        case ReceivePart::sha256_edit:
            return sha256_edit_;
        case ReceivePart::copy_button:
            return copy_button_;
        case ReceivePart::open_folder_button:
            return open_folder_button_;
        case ReceivePart::host_label:
        case ReceivePart::port_label:
        case ReceivePart::folder_label:
        case ReceivePart::received_label:
        case ReceivePart::progress_bar:
        case ReceivePart::status_bar:
            break;  // takes no focus
    }
    return nullptr;
}

std::size_t ReceiveWindow::show_box(const ReceiveBox& box) {
    return parts_.dialogs.show_box(this, box);
}

std::optional<std::string> ReceiveWindow::choose_folder(const std::string& start_folder) {
    // No value means the user cancelled, and it is passed on as such, distinct from any path.
    const std::optional<QString> chosen = parts_.dialogs.choose_folder(this, text_of(start_folder));
    if (!chosen) return std::nullopt;
    return chosen->toStdString();
}

void ReceiveWindow::set_host_text(const std::string& text) {
    host_box_->setEditText(text_of(text));
}

void ReceiveWindow::set_port_text(const std::string& text) { port_edit_->setText(text_of(text)); }

void ReceiveWindow::set_folder_text(const std::string& text) {
    folder_edit_->setText(text_of(text));
}

// The list changes under the text being typed, which stays as it is.
void ReceiveWindow::set_recent_senders(const std::vector<std::string>& senders) {
    // Clearing an editable combo box empties its text, and the first item added then becomes the
    // current text. With "abc" typed and senders x and y, the box would end up showing x, so the
    // text is saved first and put back last.
    const QString typed = host_box_->currentText();
    // Without the blocker each of these steps would reach on_host_edited as if the user had typed
    // it. Signals resume when the function returns.
    const QSignalBlocker quiet(host_box_);
    host_box_->clear();
    for (const std::string& sender : senders) host_box_->addItem(text_of(sender));
    host_box_->setEditText(typed);
}

void ReceiveWindow::copy_to_clipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(text_of(text));
}

bool ReceiveWindow::show_in_folder(const std::string& file_path) {
    return parts_.desktop.show_in_folder(text_of(file_path));
}

bool ReceiveWindow::is_in_front() const { return isActiveWindow(); }

void ReceiveWindow::notify(const ReceiveNotice& notice) {
    parts_.desktop.notify(this, text_of(notice.summary), text_of(notice.body));
}

// The base's timer later runs the callback given in the constructor, which calls the controller's
// refresh_now.
void ReceiveWindow::refresh_after(std::chrono::milliseconds delay) { ask_refresh_after(delay); }

// close() sends a close event, just as the title bar's button does, instead of destroying the
// window directly.
void ReceiveWindow::close_window() { close(); }

}  // namespace filesend
