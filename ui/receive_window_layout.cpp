/*
 * Builds the receive window's widgets and places them by rectangles computed once from a scaled
 * client size. The frame is set up first because the scale it returns drives all the geometry
 * after it. The row functions then fill the window's member pointers, taking their rectangles from
 * the same set of places. Tab order, final frame size and first focus come last, since they need
 * those widgets or the status bar's real height.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>

#include "controller/receive_layout.h"
#include "controller/receive_texts.h"
#include "ui/receive_window.h"
#include "ui/status_line_label.h"
#include "ui/window_controls.h"
#include "ui/window_fonts.h"

namespace filesend {

void ReceiveWindow::create_controls() {
    // set_up_frame has to come first: the design size, the places, the minimum size and the window
    // place are all derived from its scale.
    const LayoutScale scale = set_up_frame(
        QString::fromUtf8(kReceiveTitle.data(), static_cast<qsizetype>(kReceiveTitle.size())));
    const PixelSize client_size = scaled(kReceiveDesignClientSize, scale);
    // client_size is already scaled here, and the resulting rectangles go to the widgets without
    // further scaling.
    const ReceivePlaces places = receive_layout(client_size, scale);

    // The rows' widgets are children of client, which the window owns as its central widget, so Qt
    // deletes them and the member pointers own nothing.
    auto* client = new QWidget(this);
    setCentralWidget(client);
    create_sender_row(client, places);
    create_folder_row(client, places);
    create_button_row(client, places);
    create_received_row(client, places);
    // The bars take only their heights from places. The status bar that create_bars returns
    // becomes the parent of the two status labels.
    create_status_labels(create_bars(client, place_of(places, ReceivePart::progress_bar).height(),
                                     place_of(places, ReceivePart::status_bar).height()));
    set_tab_order();
    // The extra height goes into both the size and the minimum, so the status bar's growth takes
    // nothing from the rows above. With a client height of 200, a minimum of 180 and taller at 4,
    // the frame gets 204 and 184.
    const int taller = fit_status_bar_to_its_text();
    const PixelSize minimum = receive_minimum_client_size(scale);
    place_frame({client_size.width, client_size.height + taller},
                {minimum.width, minimum.height + taller}, receive_window_place(scale));
    host_box_->setFocus();
}

// The sender's host (a drop-down of the last senders) and port.
void ReceiveWindow::create_sender_row(QWidget* client, const ReceivePlaces& places) {
    host_label_ = make_label(client, QStringLiteral("主機："),
                             place_of(places, ReceivePart::host_label).topLeft(), "host_label");
    host_box_ = new QComboBox(client);
    host_box_->setObjectName(QStringLiteral("host_box"));
    host_box_->setEditable(true);
    // Without NoInsert, pressing Enter in an editable combo box would add the typed text to its
    // list.
    host_box_->setInsertPolicy(QComboBox::NoInsert);
    host_box_->setFont(big5_font());
    host_box_->setGeometry(place_of(places, ReceivePart::host_box));
    port_label_ = make_label(client, QStringLiteral("端口："),
                             place_of(places, ReceivePart::port_label).topLeft(), "port_label");
    port_edit_ = make_edit(client, place_of(places, ReceivePart::port_edit), "port_edit");
    // The length is passed along with the data, so the constant needs no terminating null.
    port_edit_->setText(
        QString::fromUtf8(ReceiveController::kInitialPortText.data(),
                          static_cast<qsizetype>(ReceiveController::kInitialPortText.size())));
}

void ReceiveWindow::create_folder_row(QWidget* client, const ReceivePlaces& places) {
    folder_label_ =
        make_label(client, QStringLiteral("保存到："),
                   place_of(places, ReceivePart::folder_label).topLeft(), "folder_label");
    folder_edit_ = make_edit(client, place_of(places, ReceivePart::folder_edit), "folder_edit");
    browse_button_ = make_button(client, QStringLiteral("瀏覽"),
                                 place_of(places, ReceivePart::browse_button), "browse_button");
}

void ReceiveWindow::create_button_row(QWidget* client, const ReceivePlaces& places) {
    receive_button_ = make_button(client, QStringLiteral("接收!"),
                                  place_of(places, ReceivePart::receive_button), "receive_button");
    cancel_button_ = make_button(client, QStringLiteral("取消"),
                                 place_of(places, ReceivePart::cancel_button), "cancel_button");
    exit_button_ = make_button(client, QStringLiteral("退出"),
                               place_of(places, ReceivePart::exit_button), "exit_button");
}

// The received file: its name and size (a long name cut in its middle), its
// SHA-256 (read-only, selectable) with a copy button, and the button that
// shows it in its folder.
void ReceiveWindow::create_received_row(QWidget* client, const ReceivePlaces& places) {
    received_label_ = new StatusLineLabel(client);
    received_label_->setObjectName(QStringLiteral("received_label"));
    received_label_->setFont(big5_font());
    const QRect received_place = place_of(places, ReceivePart::received_label);
    // The label may need more height than the layout gives it, and the larger value wins: a place
    // 12 high with a hint of 15 gives 15. Only the height can grow; position and width stay as
    // laid out.
    received_label_->setGeometry(
        received_place.x(), received_place.y(), received_place.width(),
        std::max(received_place.height(), received_label_->minimumSizeHint().height()));
    sha256_edit_ = make_edit(client, place_of(places, ReceivePart::sha256_edit), "sha256_edit");
    sha256_edit_->setReadOnly(true);
    // Qt shows the placeholder only while the box is empty, so it names the field without becoming
    // text that could be copied as a hash.
    sha256_edit_->setPlaceholderText(QStringLiteral("SHA-256"));
    copy_button_ = make_button(client, QString::fromStdString(copy_button_label()),
                               place_of(places, ReceivePart::copy_button), "copy_button");
    open_folder_button_ =
        make_button(client, QString::fromStdString(open_folder_button_label()),
                    place_of(places, ReceivePart::open_folder_button), "open_folder_button");
}

void ReceiveWindow::create_status_labels(QStatusBar* status_bar) {
    status_label_ = new StatusLineLabel(status_bar);
    status_label_->setObjectName(QStringLiteral("status_label"));
    add_status_line(status_bar, status_label_);
    // Where the file comes from, at the right end once a receive started.
    from_label_ = add_selectable_side_label(status_bar);
    from_label_->setObjectName(QStringLiteral("from_label"));
}

// Each call puts its second widget right after its first, so the pairs must stay in chain order,
// each starting where the one before ended. All the widgets must exist by now. A new control needs
// its own link here, or it keeps the position its creation gave it.
void ReceiveWindow::set_tab_order() {
    setTabOrder(host_box_, port_edit_);
    setTabOrder(port_edit_, folder_edit_);
    setTabOrder(folder_edit_, browse_button_);
    setTabOrder(browse_button_, receive_button_);
    setTabOrder(receive_button_, cancel_button_);
    setTabOrder(cancel_button_, exit_button_);
    setTabOrder(exit_button_, sha256_edit_);
    setTabOrder(sha256_edit_, copy_button_);
    setTabOrder(copy_button_, open_folder_button_);
}

}  // namespace filesend
